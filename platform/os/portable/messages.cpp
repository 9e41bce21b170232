// Messages in English, the language of the texts themselves, where there is no gettext
// (Windows, the browser); the German catalogue serves the Linux build.
#include <cstring>

#include "platform/core/system/messages.h"

const char* Tr(const char* english) { return english; }

std::string SystemErrorText(int code) { return std::strerror(code); }
