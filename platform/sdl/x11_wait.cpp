// Sleeping on SDL's own X connection until the server says something or time is up.
//
// SDL's event wait reads the connection a dozen times on entry each time, even when
// nothing came; at 42 ticks a second that is most of what the idle game costs. Here
// the idle tick costs one non-blocking read and one poll, and SDL pumps only when the
// server did send something.

// The backend header comes first: Xlib's macros must not reach the toolkit's names.
#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

void TX11Wait::Attach(SDL_Window* window) {
  FDisplay = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    FDisplay = info.info.x11.display;
}

bool TX11Wait::Wait(int timeoutMs) {
  // Sends what Xlib still buffers and takes in what already arrived: events read
  // while waiting for some reply sit in Xlib's queue, where poll() cannot see them.
  if (XEventsQueued(FDisplay, QueuedAfterFlush) > 0) return true;
  pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
  // Also a signal (poll returns early): SDL turns TERM and INT into a quit request
  // when it pumps next.
  return poll(&p, 1, timeoutMs) != 0;
}
