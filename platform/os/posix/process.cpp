// The descriptor limit, broken pipes and the session bus, on POSIX.
#include "platform/core/system/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/system/messages.h"

namespace {
constexpr rlim_t kNeededDescriptors = 64;

// The descriptors open now; a guess of a few where /proc cannot tell.
rlim_t OpenDescriptors() {
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return 3;
  rlim_t n = 0;
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n > 0 ? n - 1 : 0;  // without the one reading the folder
}
}  // namespace

bool PrepareDescriptorLimit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;  // nothing to go by
  if (limit.rlim_cur != limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return true;
  const rlim_t open = OpenDescriptors();
  if (limit.rlim_cur >= open && limit.rlim_cur - open >= kNeededDescriptors) return true;
  const std::string line = TrFormat(
      "mrwuzzel: too few files may be open at once ({1}, of which {2} are in use); the game "
      "needs at least {3} more: raise the limit (ulimit -n)",
      {std::to_string(limit.rlim_cur), std::to_string(open), std::to_string(kNeededDescriptors)});
  std::fprintf(stderr, "%s\n", line.c_str());
  return false;
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: the ones below it are open by now.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

namespace {
void HangUp(int) {
  const int saved = errno;
  ::kill(::getpid(), SIGTERM);
  errno = saved;
}
}  // namespace

void EndOnHangUp() {
  struct sigaction old {};
  if (::sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction hup {};
  hup.sa_handler = HangUp;
  sigemptyset(&hup.sa_mask);
  hup.sa_flags = SA_RESTART;
  ::sigaction(SIGHUP, &hup, nullptr);
}

bool StartedFromTerminal() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

void AvoidSessionBusLaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    const std::string bus = std::string(runtime) + "/bus";
    struct stat st;
    if (::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 0);
      return;
    }
  }
  // An address of no known kind: connecting fails at once, and nothing is launched.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}
