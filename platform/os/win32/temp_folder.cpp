// The temporary folder on Windows: a new folder in the user's temporary folder.
#include "platform/core/system/temp_folder.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"

namespace {
std::vector<std::string>& Made();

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
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::wstring path =
        std::wstring(base) + L"mrwuzzel-replay-" + std::to_wstring(uint32_t(seed >> 33));
    if (CreateDirectoryW(path.c_str(), nullptr)) {
      Made().push_back(Utf8Of(path));
      return Made().back();
    }
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS)
      throw EInOutError(int(code), TrFormat("cannot make a temporary folder in {1}: {2}",
                                            {Utf8Of(base), IoErrorText(int(code))}));
  }
  throw EInOutError(int(ERROR_ALREADY_EXISTS),
                    TrFormat("cannot make a temporary folder in {1}: {2}",
                             {Utf8Of(base), IoErrorText(int(ERROR_ALREADY_EXISTS))}));
}

namespace {
std::vector<std::string>& Made() {
  static std::vector<std::string> made;
  return made;
}

// Far deeper than anything a replay makes; a deeper tree is left where it goes on.
constexpr int kDepthLimit = 32;

// Empties folder: files are removed, folders emptied first and removed; a link (a
// reparse point: a symbolic link or a junction) is removed itself, never entered.
void EmptyFolder(const std::wstring& folder, int depth) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    const DWORD a = found.dwFileAttributes;
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (depth >= kDepthLimit) continue;
        EmptyFolder(path, depth + 1);
      }
      RemoveDirectoryW(path.c_str());  // a link to a folder: the link alone
    } else {
      DeleteFileW(path.c_str());  // a link to a file: the link alone
    }
  } while (FindNextFileW(h, &found));
  FindClose(h);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

void RemoveTempFolder(const std::string& path) {
  auto& made = Made();
  made.erase(std::remove(made.begin(), made.end(), path), made.end());
  const std::wstring folder = WideOf(path);
  const DWORD a = GetFileAttributesW(folder.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return;
  EmptyFolder(folder, 0);
  RemoveDirectoryW(folder.c_str());
}

bool InTempFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  for (const std::string& m : Made())
    if (m == folder) return true;
  return false;
}
