// Filling in a translated message's placeholders: the same on every system.
#include "platform/core/system/messages.h"

#include <cstdint>

std::string TrFormat(const char* pattern, std::initializer_list<std::string> args) {
  const std::string text = Tr(pattern);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      const size_t k = size_t(text[i + 1] - '1');
      if (k < args.size()) {
        for (char c : *(args.begin() + k)) out += (unsigned char)c < 0x20 || c == 0x7F ? '?' : c;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

namespace {
// The length of the well-formed UTF-8 sequence at s[i] and its code point; 0 for a byte
// that begins none (a stray continuation byte, an overlong form, a surrogate, past
// U+10FFFF, cut off).
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& c) {
  const uint8_t b = uint8_t(s[i]);
  if (b < 0x80) {
    c = b;
    return 1;
  }
  const size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                   : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xF0 && b <= 0xF4 ? 4
                                            : 0;
  if (n == 0 || s.size() - i < n) return 0;
  c = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const uint8_t t = uint8_t(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  return n;
}

bool Unprintable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}
}  // namespace

std::string PrintableText(std::string_view text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++chars) {
    if (chars == maxChars) return out + "...";
    char32_t c = 0;
    const size_t n = Utf8Sequence(text, i, c);
    if (n == 0 || Unprintable(c)) {
      out += '?';
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}
