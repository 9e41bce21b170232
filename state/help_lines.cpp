// The help text's lines.
#include "state/help_lines.h"

THelpLine HelpLines[kHelpCapacity + 1];
uint16_t HelpLineCount;
