// Mouse buttons from the X server's own events (see TSdlBackend's FRawButtons).
#include "platform/backends/sdl/x11_buttons.h"

// After our headers: the X headers define macros (None, Expose, ...) that clash with them.
#include <SDL_syswm.h>

bool X11ButtonOf(const SDL_Event& e, TRawButton& out) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != ButtonPress && x.type != ButtonRelease) return false;
  out.Pressed = x.type == ButtonPress;
  out.Button = int(x.xbutton.button);
  out.X = x.xbutton.x;
  out.Y = x.xbutton.y;
  return true;
}
