// Placeholder until this subsystem lands: every call does nothing.
#include "help/help_text.h"
THelpLine HelpLines[kHelpCapacity + 1];
uint16_t HelpLineCount;
void RunHelpMarkup(std::string_view, THelpFont&, const std::function<void(std::string_view, const THelpFont&)>&) {}
void LoadHelpText() {}
uint8_t MeasureHelpLine(std::string_view) { return 0; }
