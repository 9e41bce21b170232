// Record files on POSIX: reading record by record, and replacing a whole file atomically.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

TFileFault FileFault;

std::string IoErrorText(int code) {
  if (code == kReadPastEnd) return "read past the end of the file";
  return std::strerror(code);
}

namespace {
[[noreturn]] void Raise(int code, const std::string& path, const char* doing,
                        const char* outcome = "") {
  throw EInOutError(code, path + ": cannot " + doing + ": " + IoErrorText(code) + " (I/O error " +
                              std::to_string(code) + ")" + outcome);
}

// Every failure of a replacement before its rename leaves the old file as it was.
constexpr const char* kUnchanged = "; the file is left as it was";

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
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  if (Injected(TFileOp::Write)) {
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
}  // namespace

// --- Reading -----------------------------------------------------------------------------

TRecordReader::TRecordReader(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  FFd = OpenFile(FPath.c_str(), O_RDONLY, 0, TFileOp::Open);
  if (FFd < 0) Raise(errno, FPath, "open");
}

TRecordReader::~TRecordReader() {
  if (FFd >= 0) ::close(FFd);
}

void TRecordReader::Read(void* record) {
  auto* p = static_cast<uint8_t*>(record);
  size_t got = 0;
  while (got < FRecordSize) {
    if (Injected(TFileOp::Read)) Raise(errno, FPath, "read");
    ssize_t k = ::read(FFd, p + got, FRecordSize - got);
    if (k < 0) {
      if (errno == EINTR) continue;
      Raise(errno, FPath, "read");
    }
    if (k == 0) Raise(kReadPastEnd, FPath, "read");
    got += size_t(k);
  }
}

void TRecordReader::Close() {
  int fd = FFd;
  FFd = -1;
  if (CloseFile(fd) < 0) Raise(errno, FPath, "close");
}

// --- Replacing ---------------------------------------------------------------------------

TRecordReplacement::TRecordReplacement(std::string path, size_t recordSize)
    : FPath(std::move(path)), FRecordSize(recordSize) {
  // An existing target that we may not write stays as it is: renaming over it would
  // get past a write protection that only guards the file's content.
  struct stat target;
  const bool exists = ::stat(FPath.c_str(), &target) == 0;
  if (exists) {
    int probe = OpenFile(FPath.c_str(), O_WRONLY | O_NONBLOCK, 0, TFileOp::Open);
    if (probe < 0) Raise(errno, FPath, "write", kUnchanged);
    ::close(probe);
  }
  RemoveLeftovers(FPath);
  // A fresh name beside the target: the rename must not cross file systems.
  for (int n = 0; FFd < 0; ++n) {
    FTempPath = FPath + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    FFd = OpenFile(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666, TFileOp::Create);
    if (FFd < 0 && (errno != EEXIST || n > 100))
      Raise(errno, FPath, "create a new version of the file", kUnchanged);
  }
  if (exists) ::fchmod(FFd, target.st_mode & 07777);  // keep the file's permissions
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
    Raise(code, FPath, "write", kUnchanged);
  }
}

void TRecordReplacement::Commit() {
  auto fail = [this](const char* doing) {
    int code = errno;
    Discard();
    Raise(code, FPath, doing, kUnchanged);
  };
  if (SyncFile(FFd) < 0) fail("write to the disk");
  int fd = FFd;
  FFd = -1;
  if (CloseFile(fd) < 0) fail("write");
  if (Injected(TFileOp::Rename) || ::rename(FTempPath.c_str(), FPath.c_str()) < 0) fail("replace");
  FCommitted = true;
  // The rename itself reaches the disk only with the folder.
  const std::string folder = FolderOf(FPath);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;  // nothing to flush it with; the new file is in place
  int r = SyncFile(dir);
  int code = errno;
  ::close(dir);
  // Some file systems cannot flush a folder; the replacement has happened all the same.
  if (r < 0 && code != EINVAL && code != ENOTSUP && code != EROFS)
    Raise(code, FPath, "write the folder's new entry to the disk");
}
