// The program's own messages in the player's language: German where the locale asks for
// it (de_*), English otherwise. The English text is the key (gettext, domain
// "mrwuzzel"); the translations are in po/.
#pragma once

#include <initializer_list>
#include <string>

// The translation of an English message, or the message itself.
const char* Tr(const char* english);

// Tr(pattern) with "{1}", "{2}", ... replaced by the arguments (a translation may put
// them in another order). Control characters in an argument (a file name may hold a
// line break or an escape sequence) become '?', so a message stays one harmless line.
std::string TrFormat(const char* pattern, std::initializer_list<std::string> args);

// Marks a message for translation where it is defined; Tr translates it where it is used.
constexpr const char* TrMark(const char* english) { return english; }

// The system's text for an errno code, in the same language as the messages.
std::string SystemErrorText(int code);
