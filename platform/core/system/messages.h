// The program's own messages in the player's language: German where the locale asks for
// it (de_*), English otherwise. The English text is the key (gettext, domain
// "mrwuzzel"); the translations are in po/.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The translation of an English message, or the message itself.
const char* Tr(const char* english);

// Tr(pattern) with "{1}", "{2}", ... replaced by the arguments (a translation may put
// them in another order). Control characters in an argument (a file name may hold a
// line break or an escape sequence) become '?', so a message stays one harmless line.
std::string TrFormat(const char* pattern, std::initializer_list<std::string> args);

// A text from a file (a recording's version, system or data-folder note) made fit to be
// printed in a message line: every control character (C0, DEL, C1: escape sequences,
// bells, carriage returns) and every byte that is not part of well-formed UTF-8 becomes
// '?', as do the marks that turn the direction of a line; a text above maxChars
// characters is cut there and ends in "...".
std::string PrintableText(std::string_view text, size_t maxChars = 200);

// Marks a message for translation where it is defined; Tr translates it where it is used.
constexpr const char* TrMark(const char* english) { return english; }

// The system's text for an errno code, in the same language as the messages.
std::string SystemErrorText(int code);
