// Record files on POSIX: reading record by record, replacing a whole file atomically,
// appending and removing.
#include "platform/core/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/core/system/messages.h"
#include "platform/core/system/temp_folder.h"

TFileFault FileFault;

std::string IoErrorText(int code) {
  if (code == kReadPastEnd) return Tr("the file ends too early");
  if (code == kNotRegularFile) return Tr("it is not a regular file");
  if (code == kFileTooLarge) return Tr("the file is too large");
  return SystemErrorText(code);
}

std::string FullPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  std::string rest = path;
  while (rest.size() > 2 && rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  const std::string folder = cwd;
  return folder == "/" ? "/" + rest : folder + "/" + rest;
}

int MakePrivateFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPathSeparator(char c) { return c == '/'; }

std::string PasswordDatabaseHome() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

namespace {
// pattern: "{1}" the file's full path, "{2}" the reason; outcome: what became of it.
[[noreturn]] void Raise(int code, const std::string& path, const char* pattern,
                        const char* outcome = nullptr) {
  std::string message = TrFormat(pattern, {FullPath(path), IoErrorText(code)});
  if (outcome) message += std::string("; ") + Tr(outcome);
  throw EInOutError(code, message);
}

// Every failure of a replacement before its rename leaves the old file as it was; where
// there was none, nothing was written.
constexpr const char* kUnchanged = TrMark("the file is left as it was");
constexpr const char* kNothingWritten = TrMark("no file was written");

// What a path names that is not a regular file, in words.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return Tr("a named pipe");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return Tr("a device");
  if (S_ISSOCK(mode)) return Tr("a socket");
  if (S_ISDIR(mode)) return Tr("a folder");
  return Tr("not a regular file");
}

[[noreturn]] void RaiseNotRegular(const std::string& path, mode_t mode) {
  throw EInOutError(kNotRegularFile,
                    TrFormat("{1}: this is {2}, not a file; it is neither read nor written",
                             {FullPath(path), KindOf(mode)}));
}

// True (with errno set) when the test hook makes this call of op fail.
bool Injected(TFileOp op) {
  if (FileFault.Nth <= 0 || FileFault.Op != op) return false;
  if (--FileFault.Nth > 0) return false;
  errno = FileFault.Code;
  return true;
}

// Keeps the test hook's faults for the save they are meant for while a look at the file
// that is not part of it (a lock, a copy aside) runs.
struct FileFaultPause {
  TFileFault Kept = FileFault;
  FileFaultPause() { FileFault = {}; }
  ~FileFaultPause() { FileFault = Kept; }
};

int SyncFile(int fd) { return Injected(TFileOp::Sync) ? -1 : ::fsync(fd); }

int CloseFile(int fd) {
  if (Injected(TFileOp::Close)) {
    int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  return ::close(fd);
}

// Writes all n bytes; false with errno set when that is not possible. The hook lets half
// of the bytes land first, as a disk that fills up in the middle of a write does.
bool WriteAll(int fd, const uint8_t* p, size_t n, bool hooked = true) {
  if (hooked && Injected(TFileOp::Write)) {
    int code = errno;
    if (::write(fd, p, n / 2) < 0) return false;
    errno = code;
    return false;
  }
  while (n > 0) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= size_t(k);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A save that was killed half-way leaves its new version beside the file. Every save
// first removes the leftovers of processes that no longer run, so they cannot pile up;
// a save still under way in another running game is left alone.
void RemoveLeftovers(int folder, const std::string& name) {
  const std::string prefix = name + ".new-";
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const char* entry = e->d_name;
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(entry + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-' || pid == long(::getpid())) continue;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(fd, entry, 0);
  }
  ::closedir(dir);
}
// The replacement belongs to whom the file belonged, with its permissions: in a folder
// that several players share, a save by one of them must not lock the others out. A
// player who may not give the file away keeps at least its group where allowed.
void KeepOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, uid_t(-1), old.st_gid);
  ::fchmod(fd, old.st_mode & 07777);  // after the owner: a change of owner clears set-id bits
}

// A descriptor closed when it goes out of scope.
struct TFd {
  int Fd = -1;
  TFd() = default;
  explicit TFd(int fd) : Fd(fd) {}
  TFd(TFd&& o) noexcept : Fd(std::exchange(o.Fd, -1)) {}
  TFd& operator=(TFd&& o) noexcept {
    if (this != &o) {
      if (Fd >= 0) ::close(Fd);
      Fd = std::exchange(o.Fd, -1);
    }
    return *this;
  }
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
  int Release() { return std::exchange(Fd, -1); }
};

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a path leads: its folder, opened, and the name in it of the file (which need not
// exist), after the links that may be followed.
struct TPlace {
  TFd Dir;
  std::string Name;
  std::string Shown;  // the file's full path, for messages and for the names beside it
};

[[noreturn]] void RaiseRefusedLink(const std::string& path) {
  throw EInOutError(kRefusedLink,
                    TrFormat("{1}: this is a symbolic link of another user in a folder that "
                             "everyone may write; it is not followed, nothing is read or "
                             "written through it",
                             {FullPath(path)}));
}

// The system's own rule for links in a folder everyone may write with the sticky bit
// set (/tmp): only a link of the follower's own or of the folder's owner is followed.
// Applied here whether or not the system enforces it, on the folder that was opened.
bool MayFollow(int dir, const struct stat& link) {
  struct stat d;
  if (::fstat(dir, &d) != 0) return false;
  const bool shared = (d.st_mode & S_ISVTX) && (d.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == d.st_uid;
}

// The folders held open (THeldFolder), by the path they were opened for.
struct THeld {
  std::string Path;
  int Fd;
};
std::vector<THeld>& HeldFolders() {
  static std::vector<THeld> held;
  return held;
}

// The folder of path, opened: a held folder as it was opened, whatever is at its path
// now; any other by its path (the system follows the links on the way).
int OpenFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  for (const THeld& h : HeldFolders())
    if (h.Path == folder) return ::fcntl(h.Fd, F_DUPFD_CLOEXEC, 0);
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Finds the file of path once: opens its folder and follows links in the file's place by
// the rule above (folders on the way are the system's to follow). pattern names what
// failed when the folder cannot be opened; a refused link raises kRefusedLink.
TPlace FindPlace(const std::string& path, const char* pattern, const char* outcome = nullptr) {
  TPlace p;
  p.Shown = FullPath(path);
  p.Name = BaseOf(path);
  p.Dir = TFd(OpenFolderOf(path));
  if (p.Dir.Fd < 0) Raise(errno == ENOTDIR ? ENOENT : errno, path, pattern, outcome);
  // As the system does: a chain of more than 40 links is taken for a circle.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (::fstatat(p.Dir.Fd, p.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
      return p;
    if (!MayFollow(p.Dir.Fd, st)) RaiseRefusedLink(path);
    char buf[4096];
    const ssize_t n = ::readlinkat(p.Dir.Fd, p.Name.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
      Raise(n < 0 ? errno : ENOENT, path, TrMark("{1}: cannot follow the symbolic link: {2}"));
    const std::string next(buf, size_t(n));
    if (next.find('/') != std::string::npos) {
      const std::string folder = FolderOf(next);
      TFd dir(::openat(p.Dir.Fd, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (dir.Fd < 0) Raise(errno, path, TrMark("{1}: cannot follow the symbolic link: {2}"));
      p.Dir = std::move(dir);
    }
    p.Shown = next[0] == '/' ? next : FolderOf(p.Shown) + "/" + next;
    p.Name = BaseOf(next);
    if (p.Name.empty()) p.Name.push_back('.');  // a link to "folder/": a folder, refused as one
  }
  Raise(ELOOP, path, pattern);  // as the open itself would say
}

// Opens the file of a place as it is now, never through a link (a link put there since
// the place was found is refused) and never a device, pipe or folder. -1 with errno set
// when there is no file to open; raises for what must not be opened.
int OpenInPlace(const TPlace& p, const std::string& path, int flags, TFileOp op) {
  struct stat st;
  if (::fstatat(p.Dir.Fd, p.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) RaiseRefusedLink(path);
    if (!S_ISREG(st.st_mode)) RaiseNotRegular(path, st.st_mode);
  }
  if (Injected(op)) return -1;
  int fd;
  do
    fd = ::openat(p.Dir.Fd, p.Name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0666);  // a file made here gets the system's default permissions
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP) RaiseRefusedLink(path);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const mode_t mode = st.st_mode;
    ::close(fd);
    RaiseNotRegular(path, mode);
  }
  return fd;
}

uint64_t MonotonicMs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1'000'000;
}
}  // namespace

// --- Reading -----------------------------------------------------------------------------

TRecordReader::TRecordReader(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  // Only a regular file is opened at all: opening a named pipe would wait for a writer
  // for ever, and a device may do something when opened. Never blocking, never through
  // a link that is not followed, and checked again on what was opened.
  const TPlace place = FindPlace(FPath, TrMark("{1}: cannot open the file: {2}"));
  FFd = OpenInPlace(place, FPath, O_RDONLY, TFileOp::Open);
  if (FFd < 0) Raise(errno, FPath, TrMark("{1}: cannot open the file: {2}"));
  struct stat st;
  if (::fstat(FFd, &st) == 0) FSize = uint64_t(st.st_size);
}

TRecordReader::~TRecordReader() {
  if (FFd >= 0) ::close(FFd);
}

void TRecordReader::Read(void* record) {
  auto* p = static_cast<uint8_t*>(record);
  size_t got = 0;
  while (got < FRecordSize) {
    if (Injected(TFileOp::Read)) Raise(errno, FPath, TrMark("{1}: cannot read the file: {2}"));
    ssize_t k = ::read(FFd, p + got, FRecordSize - got);
    if (k < 0) {
      if (errno == EINTR) continue;
      Raise(errno, FPath, TrMark("{1}: cannot read the file: {2}"));
    }
    if (k == 0) Raise(kReadPastEnd, FPath, TrMark("{1}: cannot read the file: {2}"));
    got += size_t(k);
  }
}

size_t TRecordReader::ReadUpTo(void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < size) {
    if (Injected(TFileOp::Read)) Raise(errno, FPath, TrMark("{1}: cannot read the file: {2}"));
    const ssize_t k = ::read(FFd, p + got, size - got);
    if (k < 0) {
      if (errno == EINTR) continue;
      Raise(errno, FPath, TrMark("{1}: cannot read the file: {2}"));
    }
    if (k == 0) break;
    got += size_t(k);
  }
  return got;
}

void TRecordReader::Close() {
  int fd = FFd;
  FFd = -1;
  if (CloseFile(fd) < 0) Raise(errno, FPath, TrMark("{1}: cannot close the file: {2}"));
}

// --- Replacing ---------------------------------------------------------------------------

namespace {
constexpr const char* kMayBeIncomplete = TrMark("the file may be left incomplete");
}

TRecordReplacement::TRecordReplacement(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  TPlace place = FindPlace(FPath, TrMark("{1}: cannot create the file: {2}"), kNothingWritten);
  FName = place.Name;
  FDir = place.Dir.Fd;  // ours once the constructor is through
  try {
    OpenTarget(&place);
  } catch (...) {
    if (FOld >= 0) ::close(FOld);
    throw;
  }
  place.Dir.Release();
}

// The rest of the constructor: the existing file opened for writing, and the fresh one.
void TRecordReplacement::OpenTarget(const void* where) {
  const TPlace& place = *static_cast<const TPlace*>(where);
  // An existing target that we may not write stays as it is: renaming over it would
  // get past a write protection that only guards the file's content.
  struct stat target;
  FTargetExists = ::fstatat(FDir, FName.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
  if (FTargetExists) {
    FOld = OpenInPlace(place, FPath, O_WRONLY, TFileOp::Open);
    if (FOld < 0) Raise(errno, FPath, TrMark("{1}: cannot write the file: {2}"), kUnchanged);
    ::fstat(FOld, &target);
  }
  const char* outcome = FTargetExists ? kUnchanged : kNothingWritten;
  // Another player's file in a folder with the sticky bit may be written but not renamed
  // over (only its owner, the folder's or root may): it is rewritten in place.
  struct stat folder;
  if (FTargetExists && ::geteuid() != 0 && ::fstat(FDir, &folder) == 0 &&
      (folder.st_mode & S_ISVTX) && target.st_uid != ::geteuid() && folder.st_uid != ::geteuid()) {
    FInPlace = true;
    return;
  }
  RemoveLeftovers(FDir, FName);
  // A fresh name beside the target: the rename must not cross file systems.
  for (int n = 0; FFd < 0; ++n) {
    FTempPath = FName + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    if (Injected(TFileOp::Create)) {
      FFd = -1;
    } else {
      FFd = ::openat(FDir, FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0666);
    }
    if (FFd < 0 && (errno != EEXIST || n > 100)) {
      const int code = errno;
      FTempPath.clear();
      // A folder the player may not write, with a file in it the player may: the
      // classic shared score file of a games group. It is rewritten in place.
      if (FTargetExists && (code == EACCES || code == EPERM)) {
        FInPlace = true;
        return;
      }
      Raise(code, FPath,
            FTargetExists ? TrMark("{1}: cannot create a new version of the file: {2}")
                          : TrMark("{1}: cannot create the file: {2}"),
            outcome);
    }
  }
  if (FTargetExists) KeepOwnerAndMode(FFd, target);
}

TRecordReplacement::~TRecordReplacement() {
  if (!FCommitted) Discard();
  if (FOld >= 0) ::close(FOld);
  if (FDir >= 0) ::close(FDir);
}

void TRecordReplacement::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) ::unlinkat(FDir, FTempPath.c_str(), 0);
  FTempPath.clear();
}

void TRecordReplacement::Write(const void* record) {
  if (FInPlace) {
    FInPlaceBytes.append(static_cast<const char*>(record), FRecordSize);
    return;
  }
  if (!WriteAll(FFd, static_cast<const uint8_t*>(record), FRecordSize)) {
    int code = errno;
    Discard();
    Raise(code, FPath, TrMark("{1}: cannot write the file: {2}"),
          FTargetExists ? kUnchanged : kNothingWritten);
  }
}

void TRecordReplacement::CommitInPlace() {
  // The whole table in one write at offset 0, under the save lock; then the rest cut off.
  auto fail = [this](const char* pattern) {
    const int code = errno;
    Raise(code, FPath, pattern, kMayBeIncomplete);
  };
  const auto* p = reinterpret_cast<const uint8_t*>(FInPlaceBytes.data());
  if (::lseek(FOld, 0, SEEK_SET) < 0 || !WriteAll(FOld, p, FInPlaceBytes.size()))
    fail(TrMark("{1}: cannot write the file: {2}"));
  if (::ftruncate(FOld, off_t(FInPlaceBytes.size())) < 0)
    fail(TrMark("{1}: cannot write the file: {2}"));
  if (SyncFile(FOld) < 0) fail(TrMark("{1}: cannot write the file to the disk: {2}"));
  const int fd = FOld;
  FOld = -1;
  if (CloseFile(fd) < 0) fail(TrMark("{1}: cannot write the file: {2}"));
  FCommitted = true;
}

void TRecordReplacement::Commit() {
  if (FInPlace) return CommitInPlace();
  auto fail = [this](const char* pattern) {
    int code = errno;
    Discard();
    Raise(code, FPath, pattern, FTargetExists ? kUnchanged : kNothingWritten);
  };
  if (SyncFile(FFd) < 0) fail(TrMark("{1}: cannot write the file to the disk: {2}"));
  int fd = FFd;
  FFd = -1;
  if (CloseFile(fd) < 0) fail(TrMark("{1}: cannot write the file: {2}"));
  // In the folder that was opened, over the name that was found: a link put in the
  // file's place meanwhile is replaced itself, never followed.
  if (Injected(TFileOp::Rename) || ::renameat(FDir, FTempPath.c_str(), FDir, FName.c_str()) < 0)
    fail(TrMark("{1}: cannot replace the file: {2}"));
  FCommitted = true;
  // The rename itself reaches the disk only with the folder.
  int dir = ::openat(FDir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;  // nothing to flush it with; the new file is in place
  int r = SyncFile(dir);
  int code = errno;
  ::close(dir);
  // Some file systems cannot flush a folder; the replacement has happened all the same.
  if (r < 0 && code != EINVAL && code != ENOTSUP && code != EROFS)
    Raise(code, FPath, TrMark("{1}: cannot write the folder's new entry to the disk: {2}"));
}

// --- Appending and removing ------------------------------------------------------------

TAppendFile::TAppendFile(std::string path) : FPath(std::move(path)) {
  const TPlace place = FindPlace(FPath, TrMark("{1}: cannot create the file: {2}"));
  // Opened without emptying it: only once the open file is known to be a regular one is
  // it cut to nothing (a named pipe or a device swapped in meanwhile is never touched).
  FFd = OpenInPlace(place, FPath, O_WRONLY | O_CREAT | O_APPEND, TFileOp::Create);
  if (FFd < 0) Raise(errno, FPath, TrMark("{1}: cannot create the file: {2}"));
  if (::ftruncate(FFd, 0) != 0) {
    const int code = errno;
    ::close(FFd);
    FFd = -1;
    Raise(code, FPath, TrMark("{1}: cannot write the file: {2}"));
  }
}

TAppendFile::~TAppendFile() {
  if (FFd >= 0) ::close(FFd);
}

void TAppendFile::Append(const void* data, size_t size) {
  if (FFd < 0) Raise(EBADF, FPath, TrMark("{1}: cannot write the file: {2}"));
  if (FBroken) Raise(FBroken, FPath, TrMark("{1}: cannot write the file: {2}"), kMayBeIncomplete);
  if (WriteAll(FFd, static_cast<const uint8_t*>(data), size)) {
    FSize += size;
    return;
  }
  const int code = errno;
  // What part of this Append landed is cut off again: the file holds whole Appends only,
  // and the next one goes on right after them (appending writes at the end).
  if (::ftruncate(FFd, off_t(FSize)) != 0) {
    FBroken = code;
    Raise(code, FPath, TrMark("{1}: cannot write the file: {2}"), kMayBeIncomplete);
  }
  Raise(code, FPath, TrMark("{1}: cannot write the file: {2}"));
}

void TAppendFile::Close() {
  if (FFd < 0) return;
  const int fd = std::exchange(FFd, -1);
  if (CloseFile(fd) < 0) Raise(errno, FPath, TrMark("{1}: cannot close the file: {2}"));
}

bool RemoveFile(const std::string& path) {
  constexpr const char* kCannot = TrMark("{1}: cannot remove the file: {2}");
  // The folder is found once; the name in it is never followed: a link is removed itself.
  TFd dir(OpenFolderOf(path));
  if (dir.Fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    Raise(errno, path, kCannot);
  }
  std::string name = BaseOf(path);
  if (name.empty()) name = ".";  // "folder/": the folder itself, refused as one
  struct stat st;
  if (::fstatat(dir.Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    Raise(errno, path, kCannot);
  }
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) RaiseNotRegular(path, st.st_mode);
  // Without AT_REMOVEDIR a folder put in the file's place meanwhile is never removed.
  if (::unlinkat(dir.Fd, name.c_str(), 0) != 0) {
    if (errno == ENOENT) return false;
    if (errno == EISDIR) RaiseNotRegular(path, S_IFDIR);
    Raise(errno, path, kCannot);
  }
  return true;
}

// --- Held folders, moves and writers' marks ---------------------------------------------

THeldFolder::THeldFolder(std::string path) : FPath(std::move(path)) {
  constexpr const char* kCannot = TrMark("{1}: cannot open the folder: {2}");
  // Its place is found as a file's is: a link there is followed only where it may be.
  const TPlace place = FindPlace(FPath, kCannot);
  if (::mkdirat(place.Dir.Fd, place.Name.c_str(), 0700) != 0 && errno != EEXIST)
    Raise(errno, FPath, TrMark("{1}: cannot make the folder: {2}"));
  TFd fd(::openat(place.Dir.Fd, place.Name.c_str(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Fd < 0) {
    const int code = errno;
    struct stat st;
    if (::fstatat(place.Dir.Fd, place.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) RaiseRefusedLink(FPath);  // put there since it was found
      if (!S_ISDIR(st.st_mode))
        throw EInOutError(ENOTDIR, TrFormat("{1}: this is {2}, not a folder; nothing is kept in it",
                                            {FullPath(FPath), KindOf(st.st_mode)}));
    }
    Raise(code, FPath, kCannot);
  }
  // Another user's folder may hold links of that user's, and those the rule follows
  // (they are the folder owner's): nothing of ours is written into it.
  struct stat st;
  if (::fstat(fd.Fd, &st) != 0) Raise(errno, FPath, kCannot);
  if (st.st_uid != ::geteuid())
    throw EInOutError(kRefusedLink,
                      TrFormat("{1}: this folder belongs to another user; nothing is kept in it",
                               {FullPath(FPath)}));
  FFd = fd.Release();
  HeldFolders().push_back({FPath, int(FFd)});
}

THeldFolder::~THeldFolder() {
  auto& held = HeldFolders();
  for (auto it = held.begin(); it != held.end(); ++it)
    if (it->Fd == int(FFd)) {
      held.erase(it);
      break;
    }
  ::close(int(FFd));
}

std::vector<TFolderEntry> THeldFolder::Files() const {
  std::vector<TFolderEntry> files;
  const int fd = ::openat(int(FFd), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return files;
  }
  while (const dirent* e = ::readdir(dir)) {
    struct stat st;
    if (::fstatat(int(FFd), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    files.push_back({e->d_name, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
  }
  ::closedir(dir);
  return files;
}

void MoveFileOver(const std::string& from, const std::string& to) {
  constexpr const char* kCannot = TrMark("{1}: cannot give the file its new name: {2}");
  TFd src(OpenFolderOf(from));
  if (src.Fd < 0) Raise(errno == ENOTDIR ? ENOENT : errno, from, kCannot);
  const std::string name = BaseOf(from);
  struct stat st;
  if (::fstatat(src.Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) Raise(errno, from, kCannot);
  if (S_ISLNK(st.st_mode)) RaiseRefusedLink(from);
  if (!S_ISREG(st.st_mode)) RaiseNotRegular(from, st.st_mode);
  const TPlace target = FindPlace(to, kCannot);
  struct stat old;
  if (::fstatat(target.Dir.Fd, target.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(old.st_mode))
    RaiseNotRegular(to, old.st_mode);
  if (::renameat(src.Fd, name.c_str(), target.Dir.Fd, target.Name.c_str()) != 0) {
    if (errno != EXDEV) Raise(errno, from, kCannot);
    // A link of the player's own that leads to another disk: the file is copied there.
    const std::string bytes = ReadWholeFile(from, uint64_t(st.st_size) + (1u << 20));
    TRecordReplacement copy(to, bytes.size());
    if (!bytes.empty()) copy.Write(bytes.data());
    copy.Commit();
    ::unlinkat(src.Fd, name.c_str(), 0);
    return;
  }
  const int dir = ::openat(target.Dir.Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

TWriterMark::TWriterMark(const std::string& path) {
  const FileFaultPause noFaults;  // the test hook's faults are meant for the file's writes
  const TPlace place = FindPlace(path, TrMark("{1}: cannot create the file: {2}"));
  TFd fd(OpenInPlace(place, path, O_RDONLY | O_CREAT, TFileOp::Create));
  if (fd.Fd < 0) Raise(errno, path, TrMark("{1}: cannot create the file: {2}"));
  // Where the file system has no such locks the process's id alone tells.
  if (::flock(fd.Fd, LOCK_EX | LOCK_NB) == 0) FHandle = fd.Release();
}

TWriterMark::~TWriterMark() {
  if (FHandle >= 0) ::close(int(FHandle));
}

uint64_t ProcessId() { return uint64_t(::getpid()); }

bool WriterRuns(const std::string& path, uint64_t pid) {
  try {
    const TPlace place = FindPlace(path, TrMark("{1}: cannot open the file: {2}"));
    const FileFaultPause noFaults;
    TFd fd(OpenInPlace(place, path, O_RDONLY, TFileOp::Open));
    if (fd.Fd >= 0) {
      if (::flock(fd.Fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return true;
    }
  } catch (const EInOutError&) {
    return true;  // what cannot be looked at is left alone
  }
  if (pid == 0 || pid > uint64_t(INT32_MAX)) return false;
  if (pid == ProcessId()) return false;  // the file bears no mark of ours
  return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// --- Links, locks and copies ------------------------------------------------------------

std::string ResolveLinks(const std::string& path) {
  const TPlace p = FindPlace(path, TrMark("{1}: cannot open the file: {2}"));
  return p.Shown;
}

namespace {
constexpr const char* kLockPrefix = "mrwuzzel-save-";
constexpr const char* kLockSuffix = ".lock";

// The folder for the lock only the player's own games can take: one of the player's
// alone (the session's runtime folder, or one made in /tmp and checked to be ours).
int OpenOwnLockFolder() {
  const uid_t me = ::geteuid();
  auto ours = [me](int fd) {
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == me &&
           (st.st_mode & 077) == 0;
  };
  int dir = -1;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') dir = ::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!ours(dir)) {
    if (dir >= 0) ::close(dir);
    const std::string own = "/tmp/mrwuzzel-" + std::to_string(me);
    ::mkdir(own.c_str(), 0700);  // there already, perhaps; checked below
    dir = ::open(own.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!ours(dir)) {
      if (dir >= 0) ::close(dir);
      return -1;
    }
  }
  return dir;
}

// One lock per file, named after its folder and name, so that a game stuck in one
// folder delays no save in another.
std::string OwnLockName(const std::string& path) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      hash ^= static_cast<const uint8_t*>(p)[i];
      hash *= 1099511628211ull;
    }
  };
  try {
    const TPlace place = FindPlace(path, TrMark("{1}: cannot open the file: {2}"));
    struct stat folder;
    if (::fstat(place.Dir.Fd, &folder) == 0) {
      mix(&folder.st_dev, sizeof folder.st_dev);
      mix(&folder.st_ino, sizeof folder.st_ino);
    }
    mix(place.Name.data(), place.Name.size());
  } catch (const EInOutError&) {
    const std::string full = FullPath(path);
    mix(full.data(), full.size());
  }
  char name[64];
  std::snprintf(name, sizeof name, "%s%016llx%s", kLockPrefix,
                static_cast<unsigned long long>(hash), kLockSuffix);
  return name;
}

bool IsLockName(const char* name) {
  const size_t prefix = std::strlen(kLockPrefix), n = std::strlen(name);
  if (n != prefix + 16 + std::strlen(kLockSuffix) || std::strncmp(name, kLockPrefix, prefix) != 0 ||
      std::strcmp(name + prefix + 16, kLockSuffix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The lock file fd, which we hold the lock of, is still the one at name: a holder removes
// its file before it lets go, so a lock taken on a removed file locks nothing.
bool StillAt(int dir, const char* name, int fd) {
  struct stat held, now;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
         ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == now.st_dev &&
         held.st_ino == now.st_ino;
}

// Lock files of games that were killed while they saved (every other game removes its
// own): ours alone, never through a link, and only one that nobody holds, removed while
// this process holds it.
void RemoveAbandonedLocks(int dir, const std::string& own) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (!IsLockName(e->d_name) || own == e->d_name) continue;
    TFd lock(::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (lock.Fd < 0 || ::fstat(lock.Fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    if (::flock(lock.Fd, LOCK_EX | LOCK_NB) == 0 && StillAt(dir, e->d_name, lock.Fd))
      ::unlinkat(dir, e->d_name, 0);
  }
  ::closedir(d);
}
// Saves take milliseconds; a lock held for seconds belongs to a game that is stuck
// (stopped in a debugger, say), and waiting for it for ever would hang this one.
constexpr uint64_t kLockWaitMs = 3000;

// One pause of a wait: the window paints and answers meanwhile; at least 2 ms pass.
void Pause(const TWaitPump& pump) {
  const uint64_t start = MonotonicMs();
  if (pump) pump(20);
  const uint64_t took = MonotonicMs() - start;
  if (took < 2) ::usleep(useconds_t(pump ? 2000 : 10000));
}
}  // namespace

TSaveLock::TSaveLock(const std::string& path, const TWaitPump& pump) {
  const uint64_t start = MonotonicMs();
  // A replay plays the game's files in a folder nobody else can reach: nothing to order.
  if (InTempFolder(path)) return;
  const TFd dir(OpenOwnLockFolder());
  const std::string name = dir.Fd >= 0 ? OwnLockName(path) : "";
  while (dir.Fd >= 0) {
    TFd own(::openat(dir.Fd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (own.Fd < 0) break;
    bool retry = false;
    for (;;) {
      if (::flock(own.Fd, LOCK_EX | LOCK_NB) == 0) {
        // The game before us removed the file as it let go: the next one is the lock.
        retry = !StillAt(dir.Fd, name.c_str(), own.Fd);
        if (!retry) {
          FOwnDir = ::fcntl(dir.Fd, F_DUPFD_CLOEXEC, 0);
          FOwnName = name;
          FOwn = own.Release();
        }
        break;
      }
      if ((errno != EWOULDBLOCK && errno != EINTR) || MonotonicMs() - start >= kLockWaitMs) break;
      Pause(pump);
    }
    if (!retry || MonotonicMs() - start >= kLockWaitMs) break;
  }
  if (FOwn >= 0) RemoveAbandonedLocks(int(FOwnDir), FOwnName);
  // The write lock on the file, for games of players who share it. Only a file that is
  // there and that we may write can be locked; what the file is is the replacement's
  // to check.
  const FileFaultPause noFaults;
  for (;;) {
    try {
      const TPlace place = FindPlace(path, TrMark("{1}: cannot open the file: {2}"));
      TFd fd(OpenInPlace(place, path, O_WRONLY, TFileOp::Open));
      if (fd.Fd < 0) break;
      struct flock l = {};
      l.l_type = F_WRLCK;
      l.l_whence = SEEK_SET;
      // Per open file, not per process: reading the file again does not drop it.
      if (::fcntl(fd.Fd, F_OFD_SETLK, &l) == 0) {
        struct stat held, now;
        if (::fstat(fd.Fd, &held) == 0 &&
            ::fstatat(place.Dir.Fd, place.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
          FFile = fd.Release();
          break;
        }
        if (MonotonicMs() - start >= kLockWaitMs) break;
        continue;  // replaced while we waited: the new file is the one to lock
      }
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;  // no locks here
      // Games take only write locks: a read lock is a stranger's, and not waited for.
      struct flock other = {};
      other.l_type = F_WRLCK;
      other.l_whence = SEEK_SET;
      if (::fcntl(fd.Fd, F_OFD_GETLK, &other) == 0 && other.l_type == F_RDLCK) break;
      if (MonotonicMs() - start >= kLockWaitMs) break;
    } catch (const EInOutError&) {
      break;
    }
    Pause(pump);
  }
  FWaitedMs = uint32_t(MonotonicMs() - start);
}

TSaveLock::~TSaveLock() {
  if (FFile >= 0) ::close(int(FFile));  // releases the locks
  if (FOwn >= 0) {
    // Removed while it is held, so that lock files do not pile up: a game that waits for
    // it finds it gone once it has it, and takes the next one.
    ::unlinkat(int(FOwnDir), FOwnName.c_str(), 0);
    ::close(int(FOwn));
  }
  if (FOwnDir >= 0) ::close(int(FOwnDir));
}

namespace {
// Up to n bytes from the start of fd.
std::string ReadPrefix(int fd, uint64_t n) {
  std::string out;
  uint8_t buf[65536];
  while (out.size() < n) {
    const size_t want = size_t(std::min<uint64_t>(sizeof buf, n - out.size()));
    const ssize_t k = ::pread(fd, buf, want, off_t(out.size()));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    out.append(reinterpret_cast<const char*>(buf), size_t(k));
  }
  return out;
}

// The regular file name in folder holds the file of source (st, its first bytes
// prefix): the same file, or the same bytes as far as they are compared, or a copy of
// its first kCopyAsideLimit bytes. Anything but a regular file is never opened.
bool HoldsSameFile(int folder, const std::string& name, const struct stat& st,
                   const std::string& prefix) {
  struct stat e;
  if (::fstatat(folder, name.c_str(), &e, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(e.st_mode))
    return false;
  const int fd =
      ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool same = ::fstat(fd, &e) == 0 && S_ISREG(e.st_mode);
  if (same && !(e.st_dev == st.st_dev && e.st_ino == st.st_ino)) {
    const bool whole = e.st_size == st.st_size;
    const bool head = uint64_t(e.st_size) == prefix.size() && uint64_t(st.st_size) > prefix.size();
    same = (whole || head) && ReadPrefix(fd, kCopyAsideLimit) == prefix;
  }
  ::close(fd);
  return same;
}

std::string CopyName(const std::string& base, const std::string& suffix, int n) {
  std::string name = base + suffix;
  if (n != 1) name += '-' + std::to_string(n);
  return name;
}
}  // namespace

std::string CopyAsideName(const std::string& path, const std::string& suffix) {
  const FileFaultPause noFaults;
  try {
    const TPlace place = FindPlace(path, TrMark("{1}: cannot open the file: {2}"));
    const int in = OpenInPlace(place, path, O_RDONLY, TFileOp::Read);
    if (in < 0) return place.Shown + suffix;
    struct stat st;
    ::fstat(in, &st);
    const std::string prefix = ReadPrefix(in, kCopyAsideLimit);
    ::close(in);
    for (int n = 1; n < 1000; ++n) {
      const std::string name = CopyName(place.Name, suffix, n);
      struct stat e;
      if (::fstatat(place.Dir.Fd, name.c_str(), &e, AT_SYMLINK_NOFOLLOW) != 0 ||
          HoldsSameFile(place.Dir.Fd, name, st, prefix))
        return CopyName(place.Shown, suffix, n);
    }
  } catch (const EInOutError&) {}
  return FullPath(path) + suffix;
}

TCopyAside CopyFileAside(const std::string& path, const std::string& suffix, bool mayLink) {
  const TPlace place = FindPlace(path, TrMark("{1}: cannot open the file: {2}"));
  // Not through the test hook: its faults are meant for the save that follows.
  const FileFaultPause noFaults;
  TFd in(OpenInPlace(place, path, O_RDONLY, TFileOp::Read));
  if (in.Fd < 0) Raise(errno, path, TrMark("{1}: cannot open the file: {2}"));
  struct stat st;
  if (::fstat(in.Fd, &st) != 0) Raise(errno, path, TrMark("{1}: cannot open the file: {2}"));
  const std::string prefix = ReadPrefix(in.Fd, kCopyAsideLimit);
  TCopyAside result;
  result.Size = uint64_t(st.st_size);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = CopyName(place.Name, suffix, n);
    result.Path = CopyName(place.Shown, suffix, n);
    struct stat existing;
    if (::fstatat(place.Dir.Fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      if (HoldsSameFile(place.Dir.Fd, name, st, prefix)) {
        result.Earlier = true;
        result.Kept = std::min<uint64_t>(uint64_t(existing.st_size), result.Size);
        return result;
      }
      continue;  // another copy, or something that is not one: never opened, never replaced
    }
    // A second name for the very file that was opened costs no room, whatever its size.
    if (mayLink) {
      const std::string self = "/proc/self/fd/" + std::to_string(in.Fd);
      if (::linkat(AT_FDCWD, self.c_str(), place.Dir.Fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        result.Kept = result.Size;
        return result;
      }
      if (errno == EEXIST) continue;
    }
    const int out =
        ::openat(place.Dir.Fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 st.st_mode & 0666);
    if (out < 0) {
      if (errno == EEXIST) continue;
      Raise(errno, result.Path, TrMark("{1}: cannot create the file: {2}"));
    }
    bool ok = WriteAll(out, reinterpret_cast<const uint8_t*>(prefix.data()), prefix.size(), false);
    int code = errno;
    // The copy must be on the disk before the file it keeps is replaced.
    if (ok && ::fsync(out) < 0) {
      ok = false;
      code = errno;
    }
    if (::close(out) < 0 && ok) {
      ok = false;
      code = errno;
    }
    if (!ok) {
      ::unlinkat(place.Dir.Fd, name.c_str(), 0);
      Raise(code, result.Path, TrMark("{1}: cannot write the file: {2}"), kNothingWritten);
    }
    result.Kept = prefix.size();
    return result;
  }
  Raise(EEXIST, place.Shown + suffix, TrMark("{1}: cannot create the file: {2}"));
}
