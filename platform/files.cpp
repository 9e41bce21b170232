// Record files on POSIX: reading record by record, and replacing a whole file atomically.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/messages.h"

TFileFault FileFault;

std::string IoErrorText(int code) {
  if (code == kReadPastEnd) return Tr("the file ends too early");
  if (code == kNotRegularFile) return Tr("it is not a regular file");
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

int OpenFile(const char* path, int flags, mode_t mode, TFileOp op) {
  if (Injected(op)) return -1;
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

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
void RemoveLeftovers(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".new-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(name + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-' || pid == long(::getpid())) continue;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((folder + "/" + name).c_str());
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
}  // namespace

// --- Reading -----------------------------------------------------------------------------

TRecordReader::TRecordReader(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  // Only a regular file is opened at all: opening a named pipe would wait for a writer
  // for ever, and a device may do something when opened. Never blocking, and checked
  // again on what was opened, in case the path changed in between.
  struct stat st;
  if (::stat(FPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    RaiseNotRegular(FPath, st.st_mode);
  FFd = OpenFile(FPath.c_str(), O_RDONLY | O_NONBLOCK, 0, TFileOp::Open);
  if (FFd < 0) Raise(errno, FPath, TrMark("{1}: cannot open the file: {2}"));
  if (::fstat(FFd, &st) != 0) {
    int code = errno;
    ::close(FFd);
    FFd = -1;
    Raise(code, FPath, TrMark("{1}: cannot open the file: {2}"));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(FFd);
    FFd = -1;
    RaiseNotRegular(FPath, st.st_mode);
  }
  FSize = uint64_t(st.st_size);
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

void TRecordReader::Close() {
  int fd = FFd;
  FFd = -1;
  if (CloseFile(fd) < 0) Raise(errno, FPath, TrMark("{1}: cannot close the file: {2}"));
}

// --- Replacing ---------------------------------------------------------------------------

TRecordReplacement::TRecordReplacement(std::string path, size_t recordSize)
    : FPath(std::move(path)), FTarget(ResolveLinks(FPath)), FRecordSize(recordSize) {
  // An existing target that we may not write stays as it is: renaming over it would
  // get past a write protection that only guards the file's content.
  struct stat target;
  FTargetExists = ::stat(FTarget.c_str(), &target) == 0;
  if (FTargetExists) {
    if (!S_ISREG(target.st_mode)) RaiseNotRegular(FPath, target.st_mode);
    int probe = OpenFile(FTarget.c_str(), O_WRONLY | O_NONBLOCK, 0, TFileOp::Open);
    if (probe < 0) Raise(errno, FPath, TrMark("{1}: cannot write the file: {2}"), kUnchanged);
    ::close(probe);
  }
  const char* outcome = FTargetExists ? kUnchanged : kNothingWritten;
  RemoveLeftovers(FTarget);
  // A fresh name beside the target: the rename must not cross file systems.
  for (int n = 0; FFd < 0; ++n) {
    FTempPath = FTarget + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    FFd = OpenFile(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666, TFileOp::Create);
    if (FFd < 0 && (errno != EEXIST || n > 100))
      Raise(errno, FPath,
            FTargetExists ? TrMark("{1}: cannot create a new version of the file: {2}")
                          : TrMark("{1}: cannot create the file: {2}"),
            outcome);
  }
  if (FTargetExists) KeepOwnerAndMode(FFd, target);
}

TRecordReplacement::~TRecordReplacement() {
  if (!FCommitted) Discard();
}

void TRecordReplacement::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
  FTempPath.clear();
}

void TRecordReplacement::Write(const void* record) {
  if (!WriteAll(FFd, static_cast<const uint8_t*>(record), FRecordSize)) {
    int code = errno;
    Discard();
    Raise(code, FPath, TrMark("{1}: cannot write the file: {2}"),
          FTargetExists ? kUnchanged : kNothingWritten);
  }
}

void TRecordReplacement::Commit() {
  auto fail = [this](const char* pattern) {
    int code = errno;
    Discard();
    Raise(code, FPath, pattern, FTargetExists ? kUnchanged : kNothingWritten);
  };
  if (SyncFile(FFd) < 0) fail(TrMark("{1}: cannot write the file to the disk: {2}"));
  int fd = FFd;
  FFd = -1;
  if (CloseFile(fd) < 0) fail(TrMark("{1}: cannot write the file: {2}"));
  if (Injected(TFileOp::Rename) || ::rename(FTempPath.c_str(), FTarget.c_str()) < 0)
    fail(TrMark("{1}: cannot replace the file: {2}"));
  FCommitted = true;
  // The rename itself reaches the disk only with the folder.
  const std::string folder = FolderOf(FTarget);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;  // nothing to flush it with; the new file is in place
  int r = SyncFile(dir);
  int code = errno;
  ::close(dir);
  // Some file systems cannot flush a folder; the replacement has happened all the same.
  if (r < 0 && code != EINVAL && code != ENOTSUP && code != EROFS)
    Raise(code, FPath, TrMark("{1}: cannot write the folder's new entry to the disk: {2}"));
}

// --- Links, locks and copies ------------------------------------------------------------

std::string ResolveLinks(const std::string& path) {
  std::string p = path;
  // As the system does: a chain of more than 40 links is taken for a circle.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[4096];
    const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
    if (n < 0) Raise(errno, path, TrMark("{1}: cannot follow the symbolic link: {2}"));
    const std::string next(buf, size_t(n));
    p = !next.empty() && next[0] == '/' ? next : FolderOf(p) + "/" + next;
  }
  Raise(ELOOP, path, TrMark("{1}: cannot follow the symbolic link: {2}"));
}

TFolderLock::TFolderLock(const std::string& path) {
  const std::string folder = FolderOf(ResolveLinks(path));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Saves take milliseconds; a lock held for seconds belongs to a game that is stuck
  // (stopped in a debugger, say), and waiting for it for ever would hang this one.
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      FLock = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks here
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= 5) break;
    ::usleep(2000);
  }
  ::close(fd);
}

TFolderLock::~TFolderLock() {
  if (FLock >= 0) ::close(int(FLock));  // releases the lock
}

namespace {
// Both files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
  int fa = ::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fa < 0) return false;
  int fb = ::open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fb < 0) {
    ::close(fa);
    return false;
  }
  struct stat sa, sb;
  bool same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) &&
              S_ISREG(sb.st_mode) && sa.st_size == sb.st_size;
  while (same) {
    uint8_t ba[65536], bb[65536];
    const ssize_t na = ::read(fa, ba, sizeof ba);
    if (na <= 0) {
      same = na == 0;
      break;
    }
    size_t got = 0;
    while (got < size_t(na)) {
      const ssize_t k = ::read(fb, bb + got, size_t(na) - got);
      if (k <= 0) break;
      got += size_t(k);
    }
    same = got == size_t(na) && std::memcmp(ba, bb, got) == 0;
  }
  ::close(fa);
  ::close(fb);
  return same;
}
}  // namespace

std::string CopyFileAside(const std::string& path, const std::string& suffix) {
  const std::string source = ResolveLinks(path);
  struct stat st;
  if (::stat(source.c_str(), &st) != 0) Raise(errno, path, TrMark("{1}: cannot open the file: {2}"));
  if (!S_ISREG(st.st_mode)) RaiseNotRegular(path, st.st_mode);
  for (int n = 1; n < 1000; ++n) {
    const std::string copy = source + suffix + (n == 1 ? "" : "-" + std::to_string(n));
    struct stat existing;
    if (::lstat(copy.c_str(), &existing) == 0) {
      if (SameBytes(copy, source)) return copy;
      continue;
    }
    // Not through the test hook: its faults are meant for the save that follows.
    int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666);
    if (out < 0) {
      if (errno == EEXIST) continue;
      Raise(errno, copy, TrMark("{1}: cannot create the file: {2}"));
    }
    int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool ok = in >= 0;
    int code = errno;
    while (ok) {
      uint8_t buf[65536];
      const ssize_t k = ::read(in, buf, sizeof buf);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        ok = k == 0;
        code = errno;
        break;
      }
      ok = WriteAll(out, buf, size_t(k), false);
      code = errno;
    }
    if (in >= 0) ::close(in);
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
      ::unlink(copy.c_str());
      Raise(code, copy, TrMark("{1}: cannot write the file: {2}"), kNothingWritten);
    }
    return copy;
  }
  Raise(EEXIST, source + suffix, TrMark("{1}: cannot create the file: {2}"));
}
