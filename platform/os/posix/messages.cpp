// Messages through gettext. Only the messages' category of the locale is taken from the
// environment: the character classes and number formats stay "C", so nothing else in
// the program (text input, number formatting) changes with the player's language. The
// texts come out as UTF-8 whatever the locale's character set.
#include "platform/core/system/messages.h"

#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#ifndef MRWUZZEL_LOCALEDIR
#define MRWUZZEL_LOCALEDIR "/usr/share/locale"
#endif

namespace {
constexpr const char* kDomain = "mrwuzzel";

// The catalogues beside the program (a build folder) come before the installed ones.
std::string CatalogueFolder() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string folder(exe, size_t(n));
    folder = folder.substr(0, folder.rfind('/')) + "/locale";
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
  }
  return MRWUZZEL_LOCALEDIR;
}

// Once, also when the first message comes from the audio helper thread.
void Initialise() {
  static const bool done = [] {
    ::setlocale(LC_MESSAGES, "");
    ::bindtextdomain(kDomain, CatalogueFolder().c_str());
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    ::bind_textdomain_codeset("libc", "UTF-8");  // strerror's texts
    return true;
  }();
  (void)done;
}
}  // namespace

const char* Tr(const char* english) {
  Initialise();
  return ::dgettext(kDomain, english);
}

std::string SystemErrorText(int code) {
  Initialise();
  return std::strerror(code);
}
