// The process id of a page's run. In the browser every module instance is process 42 and
// sees no process beside it, yet each page load is a run of its own: the recording a run
// was writing when its tab was closed must be told apart from the next run's own, so that
// the next run makes it the last game's recording instead of writing over it. Each
// instance therefore takes an id of its own, and no other run is ever alive beside it
// (the page lets one tab at a time keep the scores and recordings).
#include <emscripten.h>
#include <errno.h>
#include <signal.h>
#include <sys/types.h>

namespace {
// Random, above 42 and below 2^31: ids of earlier runs stay apart with near certainty.
EM_JS(int, wz_new_run_id, (), {
  const a = new Uint32Array(1);
  crypto.getRandomValues(a);
  return 43 + (a[0] % 0x7fff0000);
});
}  // namespace

extern "C" pid_t getpid(void) {
  static const pid_t id = pid_t(wz_new_run_id());
  return id;
}

extern "C" int kill(pid_t pid, int sig) {
  if (pid == 0 || pid == getpid()) return raise(sig);
  errno = ESRCH;  // no other run is alive beside this one
  return -1;
}
