// SDL's own X connection, for sleeping on it, and what X event an SDL event carries
// (kept apart from the backend because the X headers' macros clash with its names).
#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>

bool X11ConnectionOf(SDL_Window* window, TX11Connection& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out.Display = info.info.x11.display;
  out.Fd = ConnectionNumber(info.info.x11.display);
  return out.Fd >= 0;
}

bool X11HasQueuedEvents(_XDisplay* display) { return XEventsQueued(display, QueuedAlready) > 0; }

bool X11IsFocusChange(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const int type = e.syswm.msg->msg.x11.event.type;
  return type == FocusIn || type == FocusOut;
}
