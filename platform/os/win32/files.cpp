// Record files on Windows: reading record by record, replacing a whole file atomically,
// appending and removing, with the same guarantees as on POSIX.
//
// EInOutError's code here is the Windows system error code (GetLastError), and its
// text is the system's own (FormatMessage). A file that is not there reads as
// ERROR_FILE_NOT_FOUND, which has the value of ENOENT, as the table's loader expects.
// The descriptors are C runtime descriptors over Win32 handles (_open_osfhandle), so
// that the record classes keep their layout on every system.
#include "platform/core/system/files.h"
#include "platform/core/system/temp_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

static_assert(ERROR_FILE_NOT_FOUND == ENOENT, "a missing file must read as ENOENT");

TFileFault FileFault;

std::string IoErrorText(int code) {
  if (code == kReadPastEnd) return "read past the end of the file";
  if (code == kNotRegularFile) return "it is not a regular file";
  if (code == kRefusedLink) return "it is a link of another user";
  if (code == kFileTooLarge) return "the file is too large";
  char* text = nullptr;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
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
  throw EInOutError(code,
                    FullPath(path) + ": cannot " + doing + ": " + IoErrorText(code) + outcome);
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

std::string Narrow(const std::wstring& w) {
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

// The object's owner is this process's user (or the owner it gives what it makes, the
// administrators' group for an elevated one).
bool OwnedByMe(HANDLE h) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &sd) != ERROR_SUCCESS)
    return false;
  bool mine = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
      alignas(8) unsigned char buf[512];
      DWORD n = 0;
      if (!GetTokenInformation(token, kind, buf, sizeof buf, &n)) continue;
      PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buf)->User.Sid
                                   : reinterpret_cast<TOKEN_OWNER*>(buf)->Owner;
      if (owner && sid && EqualSid(owner, sid)) mine = true;
    }
    CloseHandle(token);
  }
  LocalFree(sd);
  return mine;
}

[[noreturn]] void RaiseRefusedLink(const std::string& path) {
  throw EInOutError(kRefusedLink, FullPath(path) +
                                      ": this is a link (reparse point) of another user; it is "
                                      "not followed, nothing is read or written through it");
}

// The path to work on: the path itself, or for a link (a reparse point) of the player's
// own in the file's place, the file it leads to. Another user's link is refused: the same
// rule as on other systems, where such a link may be planted. A dangling link of one's
// own is worked on as it is.
std::string FollowOwnLink(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h =
      CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;  // nothing there, or the open that follows says why
  BY_HANDLE_FILE_INFORMATION info{};
  const bool link = GetFileInformationByHandle(h, &info) &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  const bool mine = link && OwnedByMe(h);
  CloseHandle(h);
  if (!link) return path;
  if (!mine) RaiseRefusedLink(path);
  HANDLE target = CreateFileW(wide.c_str(), 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return path;
  wchar_t buf[32768];
  const DWORD n =
      GetFinalPathNameByHandleW(target, buf, DWORD(std::size(buf)), FILE_NAME_NORMALIZED);
  CloseHandle(target);
  if (n == 0 || n >= std::size(buf)) return path;
  std::wstring final(buf, n);
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
    final = L"\\\\" + final.substr(8);
  else if (final.rfind(L"\\\\?\\", 0) == 0)
    final = final.substr(4);
  return Narrow(final);
}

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

// what: what is in the file's place instead ("a folder", "a device or a pipe").
[[noreturn]] void RaiseNotRegular(const std::string& path, const char* what = "a folder") {
  throw EInOutError(kNotRegularFile, FullPath(path) + ": this is " + what +
                                         ", not a file; it is neither read nor written");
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
  const std::string file = FollowOwnLink(FPath);
  FFd = OpenFile(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 OPEN_EXISTING, TFileOp::Open);
  if (FFd < 0) {
    // A folder in the file's place opens with an unhelpful "access denied".
    const DWORD attributes = GetFileAttributesW(Wide(file).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      RaiseNotRegular(FPath);
    Raise(LastError(), FPath, "open");
  }
  // A device name (NUL, CON, COM1) opens in any folder, and a pipe's name opens the pipe:
  // only a file on a disk is read.
  if (GetFileType(HandleOf(FFd)) != FILE_TYPE_DISK) {
    _close(FFd);
    FFd = -1;
    RaiseNotRegular(FPath, "a device or a pipe");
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

size_t TRecordReader::ReadUpTo(void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < size) {
    if (Injected(TFileOp::Read)) Raise(LastError(), FPath, "read");
    DWORD k = 0;
    const DWORD want = size - got > 0x40000000u ? 0x40000000u : DWORD(size - got);
    if (!ReadFile(HandleOf(FFd), p + got, want, &k, nullptr)) Raise(LastError(), FPath, "read");
    if (k == 0) break;
    got += k;
  }
  return got;
}

void TRecordReader::Close() {
  int fd = FFd;
  FFd = -1;
  if (!CloseFile(fd)) Raise(LastError(), FPath, "close");
}

// --- Replacing ---------------------------------------------------------------------------

TRecordReplacement::TRecordReplacement(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  // The file worked on: a link of the player's own is saved through, another's refused.
  FName = FollowOwnLink(FPath);
  // An existing target that we may not write (read-only, locked, no rights) stays as
  // it is: moving over it would get past a protection of its content.
  const DWORD attributes = GetFileAttributesW(Wide(FName).c_str());
  FTargetExists = attributes != INVALID_FILE_ATTRIBUTES;
  if (FTargetExists) {
    // The read-only attribute is the user's protection; Wine under a user who may write
    // anything would not enforce it, so it is looked at here.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      Raise(ERROR_ACCESS_DENIED, FPath, "write", kUnchanged);
    FOld = OpenFile(FName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_EXISTING, TFileOp::Open);
    if (FOld < 0) Raise(LastError(), FPath, "write", kUnchanged);
  }
  try {
    RemoveLeftovers(FName);
    // A fresh name beside the target: the move must stay on one volume.
    for (int n = 0; FFd < 0; ++n) {
      FTempPath = FName + ".new-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
      FFd = OpenFile(FTempPath, GENERIC_WRITE, 0, CREATE_NEW, TFileOp::Create);
      if (FFd < 0) {
        int code = LastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
          FTempPath.clear();
          // A folder the player may not write, with a file in it the player may (a
          // shared score file): the file is rewritten in place.
          if (FTargetExists && code == ERROR_ACCESS_DENIED) {
            FInPlace = true;
            return;
          }
          Raise(code, FPath, "create a new version of the file", kUnchanged);
        }
        if (n > 100) {
          FTempPath.clear();
          Raise(code, FPath, "create a new version of the file", kUnchanged);
        }
      }
    }
  } catch (...) {
    if (FOld >= 0) _close(FOld);
    throw;
  }
}

TRecordReplacement::~TRecordReplacement() {
  if (!FCommitted) Discard();
  if (FOld >= 0) _close(FOld);
}

void TRecordReplacement::Discard() {
  if (FFd >= 0) _close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) DeleteFileW(Wide(FTempPath).c_str());
  FTempPath.clear();
}

void TRecordReplacement::Write(const void* record) {
  if (FInPlace) {
    FInPlaceBytes.append(static_cast<const char*>(record), FRecordSize);
    return;
  }
  if (!WriteAll(FFd, static_cast<const uint8_t*>(record), FRecordSize)) {
    int code = LastError();
    Discard();
    Raise(code, FPath, "write", kUnchanged);
  }
}

void TRecordReplacement::CommitInPlace() {
  auto fail = [this](const char* doing) {
    Raise(LastError(), FPath, doing, "; the file may be left incomplete");
  };
  HANDLE h = HandleOf(FOld);
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) ||
      !WriteAll(FOld, reinterpret_cast<const uint8_t*>(FInPlaceBytes.data()),
                FInPlaceBytes.size()) ||
      !SetEndOfFile(h))
    fail("write");
  if (Injected(TFileOp::Sync) || !FlushFileBuffers(h)) fail("write to the disk");
  const int fd = FOld;
  FOld = -1;
  if (!CloseFile(fd)) fail("write");
  FCommitted = true;
}

void TRecordReplacement::Commit() {
  if (FInPlace) return CommitInPlace();
  auto fail = [this](const char* doing) {
    int code = LastError();
    Discard();
    Raise(code, FPath, doing, kUnchanged);
  };
  if (Injected(TFileOp::Sync) || !FlushFileBuffers(HandleOf(FFd))) fail("write to the disk");
  int fd = FFd;
  FFd = -1;
  if (!CloseFile(fd)) fail("write");
  if (FOld >= 0) {  // open without leave to delete, it would stop the move
    _close(FOld);
    FOld = -1;
  }
  // Write-through: the move is on the disk when the call returns.
  if (Injected(TFileOp::Rename) || !MoveFileExW(Wide(FTempPath).c_str(), Wide(FName).c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("replace");
  FCommitted = true;
}

// --- Appending and removing ------------------------------------------------------------

namespace {
// Moves the file's end to size, and writing there.
bool CutTo(int fd, uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(size);
  return SetFilePointerEx(HandleOf(fd), at, nullptr, FILE_BEGIN) && SetEndOfFile(HandleOf(fd));
}
}  // namespace

TAppendFile::TAppendFile(std::string path) : FPath(std::move(path)) {
  // A link of the player's own is written through, another's refused.
  const std::string file = FollowOwnLink(FPath);
  const DWORD attributes = GetFileAttributesW(Wide(file).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) RaiseNotRegular(FPath);
    // The user's protection, which Wine would not enforce for a user who may write anything.
    if (attributes & FILE_ATTRIBUTE_READONLY) Raise(ERROR_ACCESS_DENIED, FPath, "write");
  }
  // Readers may look at the file while it is written.
  FFd = OpenFile(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_ALWAYS,
                 TFileOp::Create);
  if (FFd < 0) Raise(LastError(), FPath, "create the file");
  // Only a file on a disk is emptied: a device name (NUL, CON) or a pipe opens as well.
  BY_HANDLE_FILE_INFORMATION info{};
  const HANDLE h = HandleOf(FFd);
  const bool regular = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                       !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!regular || !CutTo(FFd, 0)) {
    const int code = LastError();
    _close(FFd);
    FFd = -1;
    if (!regular)
      RaiseNotRegular(FPath, info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                                 ? "a folder"
                                 : "a device or a pipe");
    Raise(code, FPath, "write");
  }
}

TAppendFile::~TAppendFile() {
  if (FFd >= 0) _close(FFd);
}

void TAppendFile::Append(const void* data, size_t size) {
  if (FFd < 0) Raise(ERROR_INVALID_HANDLE, FPath, "write");
  if (FBroken) Raise(FBroken, FPath, "write", "; the file may be left incomplete");
  if (WriteAll(FFd, static_cast<const uint8_t*>(data), size)) {
    FSize += size;
    return;
  }
  const int code = LastError();
  // What part of this Append landed is cut off again: the file holds whole Appends only,
  // and the next one is written right after them.
  if (!CutTo(FFd, FSize)) {
    FBroken = code;
    Raise(code, FPath, "write", "; the file may be left incomplete");
  }
  Raise(code, FPath, "write");
}

void TAppendFile::Close() {
  if (FFd < 0) return;
  const int fd = FFd;
  FFd = -1;
  if (!CloseFile(fd)) Raise(LastError(), FPath, "close");
}

bool RemoveFile(const std::string& path) {
  // The name itself is opened, never what a link in its place leads to; the file is then
  // removed through what was opened.
  HANDLE h =
      CreateFileW(Wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int code = LastError();
    if (code == ERROR_FILE_NOT_FOUND) return false;
    Raise(code, path, "remove the file");
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) {
    const int code = LastError();
    CloseHandle(h);
    Raise(code, path, "remove the file");
  }
  const bool link = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (!link && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    RaiseNotRegular(path);
  }
  // The system keeps a read-only file; Wine would not for a user who may write anything.
  if (!link && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    CloseHandle(h);
    Raise(ERROR_ACCESS_DENIED, path, "remove the file");
  }
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  const bool removed = SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
  const int code = removed ? 0 : LastError();
  CloseHandle(h);
  if (!removed) Raise(code, path, "remove the file");
  return true;
}

// --- Paths, the save lock, copies -------------------------------------------------------

int MakePrivateFolder(const std::string& path) {
  // A new folder inherits its parent's permissions: under the user's profile, the user's.
  return CreateDirectoryW(Wide(path).c_str(), nullptr) ? 0
         : GetLastError() == ERROR_ALREADY_EXISTS      ? EEXIST
         : GetLastError() == ERROR_PATH_NOT_FOUND      ? ENOENT
         : GetLastError() == ERROR_ACCESS_DENIED       ? EACCES
                                                       : EIO;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string PasswordDatabaseHome() { return ""; }

std::string FullPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, full.data(), int(full.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, full.data(), int(full.size()), out.data(), bytes, nullptr,
                      nullptr);
  return out;
}

std::string ResolveLinks(const std::string& path) { return FullPath(FollowOwnLink(path)); }

// Games of one session that save into one folder take a mutex named after the folder,
// which only the session's own programs can reach; a game that holds it for seconds is
// stuck, and the save then goes on without. The wait hands the window its turn every
// 20 ms.
TSaveLock::TSaveLock(const std::string& path, const TWaitPump& pump) {
  const ULONGLONG start = GetTickCount64();
  // A replay plays the game's files in a folder nobody else can reach: nothing to order.
  if (InTempFolder(path)) return;
  std::string folder = FullPath(FolderOf(FollowOwnLink(path)));
  uint64_t hash = 1469598103934665603ull;  // FNV-1a of the folder, case folded
  for (unsigned char c : folder) {
    hash ^= uint64_t(c >= 'A' && c <= 'Z' ? c + 32 : c == '/' ? '\\' : c);
    hash *= 1099511628211ull;
  }
  const std::wstring name = L"Local\\mrwuzzel-save-" + std::to_wstring(hash);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (!mutex) return;
  for (;;) {
    const DWORD waited = WaitForSingleObject(mutex, pump ? 0 : 20);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      FOwn = reinterpret_cast<intptr_t>(mutex);
      break;
    }
    if (waited != WAIT_TIMEOUT || GetTickCount64() - start >= 3000) {
      CloseHandle(mutex);
      break;
    }
    if (pump) {
      const ULONGLONG before = GetTickCount64();
      pump(20);
      if (GetTickCount64() - before < 2) Sleep(2);
    }
  }
  FWaitedMs = uint32_t(GetTickCount64() - start);
}

TSaveLock::~TSaveLock() {
  if (FOwn < 0) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(FOwn);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

namespace {
// Up to n bytes from the start of the file, never following a link in the copy's place
// nor opening a folder; false when it is not a file or cannot be read.
bool ReadPrefix(const std::string& path, uint64_t n, std::string& bytes, uint64_t& size,
                bool noLink) {
  HANDLE h =
      CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, noLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER large{};
  bool ok = GetFileInformationByHandle(h, &info) &&
            !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            GetFileSizeEx(h, &large);
  size = uint64_t(large.QuadPart);
  bytes.clear();
  char buffer[65536];
  while (ok && bytes.size() < n) {
    DWORD got = 0;
    const DWORD want = DWORD(std::min<uint64_t>(sizeof buffer, n - bytes.size()));
    ok = ReadFile(h, buffer, want, &got, nullptr);
    if (!ok || got == 0) break;
    bytes.append(buffer, got);
  }
  CloseHandle(h);
  return ok;
}

std::string CopyName(const std::string& base, const std::string& suffix, int n) {
  std::string name = base + suffix;
  if (n != 1) name += '-' + std::to_string(n);
  return name;
}

// An earlier copy holds the file: its bytes as far as they are compared, or its start.
bool HoldsSame(const std::string& copy, const std::string& prefix, uint64_t size) {
  std::string earlier;
  uint64_t earlierSize = 0;
  if (!ReadPrefix(copy, kCopyAsideLimit, earlier, earlierSize, true)) return false;
  const bool whole = earlierSize == size;
  const bool head = earlierSize == prefix.size() && size > prefix.size();
  return (whole || head) && earlier == prefix;
}
}  // namespace

std::string CopyAsideName(const std::string& path, const std::string& suffix) {
  try {
    const std::string source = FollowOwnLink(path);
    std::string prefix;
    uint64_t size = 0;
    if (ReadPrefix(source, kCopyAsideLimit, prefix, size, false)) {
      for (int n = 1; n < 1000; ++n) {
        const std::string copy = CopyName(source, suffix, n);
        if (GetFileAttributesW(Wide(copy).c_str()) == INVALID_FILE_ATTRIBUTES ||
            HoldsSame(copy, prefix, size))
          return FullPath(copy);
      }
    }
  } catch (const EInOutError&) {}
  return FullPath(path) + suffix;
}

TCopyAside CopyFileAside(const std::string& path, const std::string& suffix, bool mayLink) {
  // Only the start of the file is read: a table is 200 bytes, and a huge damaged file
  // must cost neither the memory nor the time to read it.
  const std::string source = FollowOwnLink(path);
  std::string prefix;
  TCopyAside result;
  if (!ReadPrefix(source, kCopyAsideLimit, prefix, result.Size, false))
    Raise(LastError(), path, "read the file to keep a copy of it");
  for (int n = 1; n < 1000; ++n) {
    const std::string copy = CopyName(source, suffix, n);
    result.Path = FullPath(copy);
    if (GetFileAttributesW(Wide(copy).c_str()) != INVALID_FILE_ATTRIBUTES) {
      if (HoldsSame(copy, prefix, result.Size)) {
        result.Earlier = true;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(Wide(copy).c_str(), GetFileExInfoStandard, &data);
        const uint64_t copySize = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        result.Kept = std::min(copySize, result.Size);
        return result;
      }
      continue;  // another copy, or no file at all: never opened, never replaced
    }
    // A second name costs no room; never over an existing copy.
    if (mayLink && CreateHardLinkW(Wide(copy).c_str(), Wide(source).c_str(), nullptr)) {
      result.Kept = result.Size;
      return result;
    }
    HANDLE out = CreateFileW(Wide(copy).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      const int code = LastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      Raise(code, copy, "make a copy of the file");
    }
    DWORD done = 0;
    const bool ok =
        (prefix.empty() || WriteFile(out, prefix.data(), DWORD(prefix.size()), &done, nullptr)) &&
        done == prefix.size() && FlushFileBuffers(out);
    const int code = LastError();
    CloseHandle(out);
    if (!ok) {
      DeleteFileW(Wide(copy).c_str());
      Raise(code, copy, "make a copy of the file");
    }
    result.Kept = prefix.size();
    return result;
  }
  Raise(ERROR_FILE_EXISTS, path + suffix, "make a copy of the file");
}

// --- Held folders, moves and writers' marks ---------------------------------------------

THeldFolder::THeldFolder(std::string path) : FPath(std::move(path)) {
  // A link of the player's own in its place is followed, another's refused.
  const std::string folder = FollowOwnLink(FPath);
  if (!CreateDirectoryW(Wide(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    Raise(LastError(), FPath, "make the folder");
  // Held open without leave to delete it, so that it cannot be renamed or swapped while
  // the program keeps files in it.
  HANDLE h = CreateFileW(Wide(folder).c_str(), FILE_LIST_DIRECTORY | READ_CONTROL,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) Raise(LastError(), FPath, "open the folder");
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(h);
    throw EInOutError(ERROR_DIRECTORY,
                      FullPath(FPath) + ": this is not a folder; nothing is kept in it");
  }
  FFd = reinterpret_cast<intptr_t>(h);
}

THeldFolder::~THeldFolder() { CloseHandle(reinterpret_cast<HANDLE>(FFd)); }

std::vector<TFolderEntry> THeldFolder::Files() const {
  std::vector<TFolderEntry> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(FPath + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const int64_t t = int64_t(uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32 |
                              found.ftLastWriteTime.dwLowDateTime);
    files.push_back({Narrow(found.cFileName), t * 100});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

void MoveFileOver(const std::string& from, const std::string& to) {
  const DWORD attributes = GetFileAttributesW(Wide(from).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Raise(LastError(), from, "give the file its new name");
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) RaiseRefusedLink(from);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) RaiseNotRegular(from);
  const std::string target = FollowOwnLink(to);
  const DWORD old = GetFileAttributesW(Wide(target).c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) RaiseNotRegular(to);
  if (!MoveFileExW(Wide(from).c_str(), Wide(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    Raise(LastError(), from, "give the file its new name");
}

namespace {
// The byte the mark locks: far past any end a file reaches, so that the lock keeps
// nobody from reading or writing what the file holds.
constexpr DWORD kMarkOffsetHigh = 0x7fffffff;
}  // namespace

TWriterMark::TWriterMark(const std::string& path) {
  const std::string file = FollowOwnLink(path);
  HANDLE h = CreateFileW(Wide(file).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Raise(LastError(), path, "create the file");
  OVERLAPPED at{};
  at.OffsetHigh = kMarkOffsetHigh;
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(h);  // the process's id alone tells
    return;
  }
  FHandle = reinterpret_cast<intptr_t>(h);
}

TWriterMark::~TWriterMark() {
  if (FHandle >= 0) CloseHandle(reinterpret_cast<HANDLE>(FHandle));  // the lock goes with it
}

uint64_t ProcessId() { return GetCurrentProcessId(); }

bool WriterRuns(const std::string& path, uint64_t pid) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    OVERLAPPED at{};
    at.OffsetHigh = kMarkOffsetHigh;
    const bool free = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    const DWORD code = GetLastError();
    if (free) UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
    if (!free && code == ERROR_LOCK_VIOLATION) return true;
  }
  if (pid == 0 || pid > 0xffffffffull) return false;
  if (pid == ProcessId()) return false;  // the file bears no mark of ours
  return Running(DWORD(pid));
}
