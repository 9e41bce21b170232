// The few POSIX calls the shared test harness makes, for the Windows test build (forced
// in with -include by CMakeLists.txt): test folders in the temporary folder.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <process.h>

// Replaces the trailing XXXXXX of templ and makes that folder; nullptr when it cannot.
inline char* mkdtemp(char* templ) {
  const size_t n = std::strlen(templ);
  if (n < 6 || std::strcmp(templ + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static unsigned counter = unsigned(_getpid()) * 2654435761u;
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned v = counter = counter * 1103515245u + 12345u + unsigned(attempt);
    for (size_t i = n - 6; i < n; ++i, v /= 36) templ[i] = kChars[v % 36];
    if (_mkdir(templ) == 0) return templ;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
#endif
