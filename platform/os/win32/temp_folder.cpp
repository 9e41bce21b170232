// The temporary folder on Windows: a new folder in the user's temporary folder.
#include "platform/core/temp_folder.h"

#include <windows.h>

#include <string>

#include "platform/core/files.h"
#include "platform/core/messages.h"

namespace {
// Makes a fresh folder under the user's temporary path, and later deletes the files in it and the
// folder itself. Callers use UTF-8 while the system calls take UTF-16, so two helpers convert at
// the border: one call measures, a second fills, and empty or failed input gives an empty string.
// Failing to create throws; failing to remove goes unreported.
std::wstring WideOf(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::string Utf8Of(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string s(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}
}  // namespace

std::string MakeTempFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) {
    const DWORD code = GetLastError();
    throw EInOutError(int(code), TrFormat("cannot make a temporary folder: {1}",
                                          {IoErrorText(int(code))}));
  }
  // The user's temporary folder is the user's alone; the name only has to be new.
  uint64_t seed = GetTickCount64() ^ (uint64_t(GetCurrentProcessId()) << 20);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Each attempt steps the generator, so a taken name leads to a different one. The shift by 33
    // keeps the top 31 bits, which vary better than the low ones.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::wstring path =
        std::wstring(base) + L"mrwuzzel-replay-" + std::to_wstring(uint32_t(seed >> 33));
    if (CreateDirectoryW(path.c_str(), nullptr)) return Utf8Of(path);
    const DWORD code = GetLastError();
    // Only a taken name is worth another try; a missing base, say, would fail all 100 times.
    if (code != ERROR_ALREADY_EXISTS)
      throw EInOutError(int(code), TrFormat("cannot make a temporary folder in {1}: {2}",
                                            {Utf8Of(base), IoErrorText(int(code))}));
  }
  throw EInOutError(int(ERROR_ALREADY_EXISTS),
                    TrFormat("cannot make a temporary folder in {1}: {2}",
                             {Utf8Of(base), IoErrorText(int(ERROR_ALREADY_EXISTS))}));
}

void RemoveTempFolder(const std::string& path) {
  const std::wstring folder = WideOf(path);
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Only files: a folder (or a link to one) inside stays.
      if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(h, &found));
    // The search handle is closed first, as an open one can keep the folder from going away.
    FindClose(h);
  }
  // Succeeds only on an empty folder, so one that still holds a subfolder stays.
  RemoveDirectoryW(folder.c_str());
}
