/*
 * Tags SDL's window with a startup id and broadcasts startup messages through the root window,
 * both over SDL's own X connection, doing nothing where the window is not on X11.
 */
#include "platform/backends/sdl/x11_startup.h"

#include <SDL_syswm.h>

#include <cstring>

#include "platform/backends/sdl/startup_notice.h"

namespace {
// Writes d and w only on success; a null window counts as not X11.
bool X11Of(SDL_Window* window, Display*& d, Window& w) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  d = info.info.x11.display;
  w = info.info.x11.window;
  return true;
}
}  // namespace

void X11SetStartupId(SDL_Window* window, const std::string& id) {
  Display* d = nullptr;
  Window w = 0;
  if (!X11Of(window, d, w)) return;
  const Atom property = XInternAtom(d, "_NET_STARTUP_ID", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, w, property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(id.data()), int(id.size()));
}

bool X11SendStartupInfo(SDL_Window* window, const std::string& message) {
  Display* d = nullptr;
  Window w = 0;
  if (!X11Of(window, d, w)) return false;
  const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
  const Window root = DefaultRootWindow(d);
  bool first = true;
  for (const std::string& piece : StartupMessagePieces(message)) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    // The sender's window: a receiver puts the pieces of one sender together by it.
    e.xclient.window = w;
    e.xclient.message_type = first ? begin : more;
    e.xclient.format = 8;
    // A format 8 client message carries exactly 20 bytes, so every piece, the last included, must
    // have 20 readable.
    std::memcpy(e.xclient.data.b, piece.data(), 20);
    XSendEvent(d, root, False, PropertyChangeMask, &e);
    first = false;
  }
  // XSendEvent only queues the pieces; true does not mean that a client received them.
  XFlush(d);
  return true;
}
