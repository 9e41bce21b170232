// Messages on Windows: in English, the language of the texts themselves. There is no
// gettext for this build; the German catalogue serves the Linux build.
#include <cstring>

#include "platform/core/messages.h"

const char* Tr(const char* english) { return english; }

std::string SystemErrorText(int code) { return std::strerror(code); }
