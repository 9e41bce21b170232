// Placeholder until this subsystem lands: every call does nothing.
#include "help/help_page.h"
const THelpColour HelpColours[7] = {};
void ScrollHelp(THelpCommand) {}
void RenderHelpPage(THelpCommand) {}
void DrawHelpLine(HDC, uint16_t, int) {}
uint16_t HelpLinesThatFit(uint16_t) { return 0; }
