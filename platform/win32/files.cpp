// Record files on Windows: reading record by record, and replacing a whole file
// atomically, with the same guarantees as on POSIX.
//
// EInOutError's code here is the Windows system error code (GetLastError), and its
// text is the system's own (FormatMessage). A file that is not there reads as
// ERROR_FILE_NOT_FOUND, which has the value of ENOENT, as the table's loader expects.
// The descriptors are C runtime descriptors over Win32 handles (_open_osfhandle), so
// that the record classes keep their layout on every system.
#include "platform/files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

static_assert(ERROR_FILE_NOT_FOUND == ENOENT, "a missing file must read as ENOENT");

TFileFault FileFault;

std::string IoErrorText(int code) {
  if (code == kReadPastEnd) return "read past the end of the file";
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, DWORD(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<char*>(&text), 0, nullptr);
  std::string s = n && text ? std::string(text, n) : "system error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
    s.pop_back();
  return s;
}

namespace {
[[noreturn]] void Raise(int code, const std::string& path, const char* doing,
                        const char* outcome = "") {
  throw EInOutError(code, FullPath(path) + ": cannot " + doing + ": " + IoErrorText(code) + outcome);
}

constexpr const char* kUnchanged = "; the file is left as it was";

int LastError() {
  DWORD e = GetLastError();
  if (e == ERROR_PATH_NOT_FOUND) e = ERROR_FILE_NOT_FOUND;  // a missing folder: no file either
  return e ? int(e) : int(ERROR_GEN_FAILURE);
}

// True (with the last error set) when the test hook makes this call of op fail.
bool Injected(TFileOp op) {
  if (FileFault.Nth <= 0 || FileFault.Op != op) return false;
  if (--FileFault.Nth > 0) return false;
  SetLastError(DWORD(FileFault.Code));
  return true;
}

// Paths are UTF-8; a name that is not valid UTF-8 is taken in the system's code page.
std::wstring Wide(const std::string& s) {
  for (UINT cp : {UINT(CP_UTF8), UINT(CP_ACP)}) {
    DWORD flags = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int n = MultiByteToWideChar(cp, flags, s.data(), int(s.size()), nullptr, 0);
    if (n <= 0 && !s.empty()) continue;
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(cp, flags, s.data(), int(s.size()), w.data(), n);
    return w;
  }
  return {};
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Opens with CreateFileW and wraps the handle in a descriptor; -1 with the last error set.
int OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, TFileOp op) {
  if (Injected(op)) return -1;
  HANDLE h = CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), access == GENERIC_READ ? _O_RDONLY : 0);
  if (fd < 0) {
    CloseHandle(h);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  }
  return fd;
}

bool CloseFile(int fd) {
  if (Injected(TFileOp::Close)) {
    DWORD code = GetLastError();
    _close(fd);
    SetLastError(code);
    return false;
  }
  if (_close(fd) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

// Writes all n bytes; the hook lets half of them land first, as a full disk would.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  HANDLE h = HandleOf(fd);
  if (Injected(TFileOp::Write)) {
    DWORD code = GetLastError(), done = 0;
    WriteFile(h, p, DWORD(n / 2), &done, nullptr);
    SetLastError(code);
    return false;
  }
  while (n > 0) {
    DWORD done = 0;
    DWORD chunk = n > 0x40000000u ? 0x40000000u : DWORD(n);
    if (!WriteFile(h, p, chunk, &done, nullptr)) return false;
    if (done == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += done;
    n -= done;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

// Is the process with this id still running? Ids are recycled, so a live stranger
// keeps a leftover for a while: that is the safe side.
bool Running(DWORD pid) {
  HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return GetLastError() != ERROR_INVALID_PARAMETER;  // access denied: it runs
  bool running = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return running;
}

// A save that was killed half-way leaves its new version beside the file; every save
// first removes those of processes that no longer run.
void RemoveLeftovers(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.find_last_of("/\\");
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".new-";
  const std::wstring pattern = Wide((folder == "." ? std::string() : folder) + prefix + "*");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::wstring wprefix = Wide(prefix);
  do {
    const wchar_t* name = found.cFileName;
    if (std::wcsncmp(name, wprefix.c_str(), wprefix.size()) != 0) continue;
    wchar_t* end = nullptr;
    unsigned long pid = std::wcstoul(name + wprefix.size(), &end, 10);
    if (pid == 0 || !end || *end != L'-' || pid == GetCurrentProcessId() || Running(DWORD(pid)))
      continue;
    std::wstring full = Wide(folder == "." ? std::string() : folder) + name;
    DeleteFileW(full.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}
}  // namespace

// --- Reading -----------------------------------------------------------------------------

TRecordReader::TRecordReader(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  FFd = OpenFile(FPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 OPEN_EXISTING, TFileOp::Open);
  if (FFd < 0) {
    // A folder in the file's place opens with an unhelpful "access denied".
    const DWORD attributes = GetFileAttributesW(Wide(FPath).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw EInOutError(kNotRegularFile, FullPath(FPath) + ": this is a folder, not a file; it is neither read nor written");
    Raise(LastError(), FPath, "open");
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(HandleOf(FFd), &size)) FSize = uint64_t(size.QuadPart);
}

TRecordReader::~TRecordReader() {
  if (FFd >= 0) _close(FFd);
}

void TRecordReader::Read(void* record) {
  auto* p = static_cast<uint8_t*>(record);
  size_t got = 0;
  while (got < FRecordSize) {
    if (Injected(TFileOp::Read)) Raise(LastError(), FPath, "read");
    DWORD k = 0;
    if (!ReadFile(HandleOf(FFd), p + got, DWORD(FRecordSize - got), &k, nullptr))
      Raise(LastError(), FPath, "read");
    if (k == 0) Raise(kReadPastEnd, FPath, "read");
    got += k;
  }
}

void TRecordReader::Close() {
  int fd = FFd;
  FFd = -1;
  if (!CloseFile(fd)) Raise(LastError(), FPath, "close");
}

// --- Replacing ---------------------------------------------------------------------------

TRecordReplacement::TRecordReplacement(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  // An existing target that we may not write (read-only, locked, no rights) stays as
  // it is: moving over it would get past a protection of its content.
  const DWORD attributes = GetFileAttributesW(Wide(FPath).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    // The read-only attribute is the user's protection; Wine under a user who may write
    // anything would not enforce it, so it is looked at here.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      Raise(ERROR_ACCESS_DENIED, FPath, "write", kUnchanged);
    int probe = OpenFile(FPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         OPEN_EXISTING, TFileOp::Open);
    if (probe < 0) Raise(LastError(), FPath, "write", kUnchanged);
    _close(probe);
  }
  RemoveLeftovers(FPath);
  // A fresh name beside the target: the move must stay on one volume.
  for (int n = 0; FFd < 0; ++n) {
    FTempPath = FPath + ".new-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
    FFd = OpenFile(FTempPath, GENERIC_WRITE, 0, CREATE_NEW, TFileOp::Create);
    if (FFd < 0) {
      int code = LastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        FTempPath.clear();
        Raise(code, FPath, "create a new version of the file", kUnchanged);
      }
      if (n > 100) {
        FTempPath.clear();
        Raise(code, FPath, "create a new version of the file", kUnchanged);
      }
    }
  }
}

TRecordReplacement::~TRecordReplacement() {
  if (!FCommitted) Discard();
}

void TRecordReplacement::Discard() {
  if (FFd >= 0) _close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) DeleteFileW(Wide(FTempPath).c_str());
  FTempPath.clear();
}

void TRecordReplacement::Write(const void* record) {
  if (!WriteAll(FFd, static_cast<const uint8_t*>(record), FRecordSize)) {
    int code = LastError();
    Discard();
    Raise(code, FPath, "write", kUnchanged);
  }
}

void TRecordReplacement::Commit() {
  auto fail = [this](const char* doing) {
    int code = LastError();
    Discard();
    Raise(code, FPath, doing, kUnchanged);
  };
  if (Injected(TFileOp::Sync) || !FlushFileBuffers(HandleOf(FFd))) fail("write to the disk");
  int fd = FFd;
  FFd = -1;
  if (!CloseFile(fd)) fail("write");
  // Write-through: the move is on the disk when the call returns.
  if (Injected(TFileOp::Rename) ||
      !MoveFileExW(Wide(FTempPath).c_str(), Wide(FPath).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("replace");
  FCommitted = true;
}

// --- Paths, the save lock, copies -------------------------------------------------------

std::string FullPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, full.data(), int(full.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, full.data(), int(full.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

// Links on Windows need rights a player rarely has; a path is taken as it is.
std::string ResolveLinks(const std::string& path) { return path; }

// Games of one session that save into one folder take a mutex named after the folder
// (locks on folders do not exist here); a game that holds it for seconds is stuck, and
// the save then goes on without.
TFolderLock::TFolderLock(const std::string& path) {
  std::string folder = FullPath(FolderOf(path));
  uint64_t hash = 1469598103934665603ull;  // FNV-1a of the folder, case folded
  for (unsigned char c : folder) {
    hash ^= uint64_t(c >= 'A' && c <= 'Z' ? c + 32 : c == '/' ? '\\' : c);
    hash *= 1099511628211ull;
  }
  const std::wstring name = L"Local\\mrwuzzel-save-" + std::to_wstring(hash);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (!mutex) return;
  const DWORD waited = WaitForSingleObject(mutex, 5000);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    FLock = reinterpret_cast<intptr_t>(mutex);
    return;
  }
  CloseHandle(mutex);
}

TFolderLock::~TFolderLock() {
  if (FLock < 0) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(FLock);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

namespace {
// The whole file, or false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& bytes) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return ok;
}
}  // namespace

std::string CopyFileAside(const std::string& path, const std::string& suffix) {
  std::string original;
  if (!ReadWhole(path, original)) Raise(LastError(), path, "read the file to keep a copy of it");
  for (int n = 1; n < 1000; ++n) {
    const std::string copy = path + suffix + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (GetFileAttributesW(Wide(copy).c_str()) != INVALID_FILE_ATTRIBUTES) {
      std::string earlier;
      if (ReadWhole(copy, earlier) && earlier == original) return copy;
      continue;
    }
    // Never over an existing copy: another game may make the same name at once.
    if (CopyFileW(Wide(path).c_str(), Wide(copy).c_str(), TRUE)) return copy;
    const int code = LastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) Raise(code, copy, "make a copy of the file");
  }
  Raise(ERROR_FILE_EXISTS, path + suffix, "make a copy of the file");
}
