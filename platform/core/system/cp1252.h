// Windows-1252, the 8-bit code page of the game's texts, to and from Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a Windows-1252 byte; 0 for the five undefined bytes.
char32_t UnicodeFromCp1252(uint8_t b);
// The Windows-1252 byte of a code point, or -1 when the code page cannot hold it.
int Cp1252FromUnicode(char32_t c);
// Decodes one UTF-8 character from s at i (advancing i); U+FFFD for malformed input.
char32_t NextUtf8(std::string_view s, size_t& i);
// UTF-8 to Windows-1252; false (and out incomplete) when a character cannot be held.
bool Cp1252FromUtf8(std::string_view utf8, std::string& out);
std::string Utf8FromCp1252(std::string_view text);
// Messages may come as UTF-8 (file names, system messages) or as Windows-1252 text (the
// game's own): UTF-8 stays as it is, anything else is read as Windows-1252.
bool IsValidUtf8(std::string_view s);
std::string Utf8FromMessage(std::string_view message);
