// Filling in a translated message's placeholders: the same on every system.
#include "platform/core/messages.h"

// Builds the message in one pass over the translated pattern, so a "{1}" inside an argument is not
// expanded.
std::string TrFormat(const char* pattern, std::initializer_list<std::string> args) {
  const std::string text = Tr(pattern);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      const size_t k = size_t(text[i + 1] - '1');
      if (k < args.size()) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and become
        // '?'.
        for (char c : *(args.begin() + k)) out += (unsigned char)c < 0x20 || c == 0x7F ? '?' : c;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
