// Windows-1252 to and from Unicode, with our own table for 0x80..0x9F.
#include "platform/core/system/cp1252.h"

namespace {
// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
}  // namespace

char32_t UnicodeFromCp1252(uint8_t b) {
  // The 0 of an undefined byte looks like that of byte 0, so a caller has to check the byte itself
  // to tell them apart.
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return b;
}

int Cp1252FromUnicode(char32_t c) {
  // 0x80..0x9F is left out because the code page has other characters there: U+0080 gives -1,
  // while U+20AC is found in the table and gives 0x80.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return 0x80 + i;
  return -1;
}

char32_t NextUtf8(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  // Reads without a check, so i must be below s.size(). It always moves on by at least one byte,
  // which is what lets a caller's loop end.
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // further bytes.
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that does not fit is not consumed, so the next call starts on it: C3 41 gives
    // U+FFFD and then "A".
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  return c;
}

bool Cp1252FromUtf8(std::string_view utf8, std::string& out) {
  for (size_t i = 0; i < utf8.size();) {
    // Malformed input fails here too, since U+FFFD has no place in the code page.
    int b = Cp1252FromUnicode(NextUtf8(utf8, i));
    if (b < 0) return false;
    out.push_back(char(b));
  }
  return true;
}

std::string Utf8FromCp1252(std::string_view text) {
  std::string out;
  for (char ch : text) {
    char32_t c = UnicodeFromCp1252(uint8_t(ch));
    // Only an undefined byte gives 0 without being 0; a real NUL stays one.
    if (c == 0 && ch != 0) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      // Three bytes are enough, as nothing from the table or U+FFFD lies above 0xFFFF: byte 0x80
      // is U+20AC and becomes E2 82 AC.
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char b = s[i];
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A length of 0 means a byte that cannot start a character; the other test catches one cut off
    // by the end, before the loop reads past it.
    if (len == 0 || i + len > n) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}

std::string Utf8FromMessage(std::string_view message) {
  return IsValidUtf8(message) ? std::string(message) : Utf8FromCp1252(message);
}
