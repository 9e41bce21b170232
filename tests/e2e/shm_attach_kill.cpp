// Preloaded into the game by an end-to-end test (LD_PRELOAD): the process is killed the
// moment it asks the X server to attach its shared memory, the worst moment for a kill.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <signal.h>

extern "C" Bool XShmAttach(Display*, XShmSegmentInfo*) {
  raise(SIGKILL);
  return False;
}
