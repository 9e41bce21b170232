// The temporary folder on POSIX: mkdtemp (mode 0700), removed through the opened folder.
#include "platform/core/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/messages.h"

// Makes a uniquely named temporary folder, and removes such a folder with the files directly in
// it. Removal reports no errors: what cannot be deleted stays.
std::string MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp.
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> name(base.begin(), base.end());
  const std::string tail = "/mrwuzzel-replay-XXXXXX";
  name.insert(name.end(), tail.begin(), tail.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    const int code = errno;
    throw EInOutError(code, TrFormat("cannot make a temporary folder in {1}: {2}",
                                     {base, SystemErrorText(code)}));
  }
  return name.data();
}

void RemoveTempFolder(const std::string& path) {
  const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  // closedir also closes its descriptor; the duplicate leaves dir open for unlinkat.
  const int listing = dup(dir);
  if (DIR* d = listing >= 0 ? fdopendir(listing) : nullptr) {
    // Names are collected first, so that deleting cannot disturb the listing.
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    // Only files: unlinkat without AT_REMOVEDIR leaves any folder alone.
    for (const std::string& n : names) unlinkat(dir, n.c_str(), 0);
  } else if (listing >= 0) {
    close(listing);
  }
  close(dir);
  // Fails, and so keeps the folder, while a subfolder remains in it.
  rmdir(path.c_str());
}
