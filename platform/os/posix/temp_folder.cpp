// The temporary folder on POSIX: mkdtemp (mode 0700), removed through the opened folder.
#include "platform/core/system/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"

namespace {
std::vector<std::string>& Made() {
  static std::vector<std::string> made;
  return made;
}

// Far deeper than anything a replay makes; a deeper tree is left where it goes on.
constexpr int kDepthLimit = 32;

// Empties the opened folder dir (it is closed here): files and links are removed
// themselves, folders emptied first. Nothing is ever followed: every name is looked at
// without following it and opened with O_NOFOLLOW.
void EmptyFolder(int dir, int depth) {
  DIR* d = fdopendir(dir);
  if (!d) {
    close(dir);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  const int fd = dirfd(d);
  for (const std::string& n : names) {
    struct stat st;
    if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth >= kDepthLimit) continue;
      const int sub = openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      EmptyFolder(sub, depth + 1);
      unlinkat(fd, n.c_str(), AT_REMOVEDIR);
    } else {
      // Without AT_REMOVEDIR a folder put in its place meanwhile stays.
      unlinkat(fd, n.c_str(), 0);
    }
  }
  closedir(d);
}
}  // namespace

std::string MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<char> name(base.begin(), base.end());
  const std::string tail = "/mrwuzzel-replay-XXXXXX";
  name.insert(name.end(), tail.begin(), tail.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    const int code = errno;
    throw EInOutError(code, TrFormat("cannot make a temporary folder in {1}: {2}",
                                     {base, SystemErrorText(code)}));
  }
  Made().push_back(name.data());
  return name.data();
}

void RemoveTempFolder(const std::string& path) {
  auto& made = Made();
  made.erase(std::remove(made.begin(), made.end(), path), made.end());
  const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  EmptyFolder(dir, 0);
  rmdir(path.c_str());
}

bool InTempFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  const std::string folder = path.substr(0, slash);
  for (const std::string& m : Made())
    if (m == folder) return true;
  return false;
}
