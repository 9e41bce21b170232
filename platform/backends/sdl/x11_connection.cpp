// SDL's own X connection, for sleeping on it, what X event an SDL event carries, and
// whether another client destroyed the window (kept apart from the backend because the
// X headers' macros clash with its names).
#include "platform/backends/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {
// The window manager's frame around the game's window (0: none, or the window is on the
// root) and the frames watched before it, whose requests may fail once the window
// manager destroyed them.
Window Frame = 0;
Window EarlierFrames[4] = {};
Atom AllowCommits = 0;  // _XWAYLAND_ALLOW_COMMITS, once asked for

bool WasFrame(XID id) {
  if (id != 0 && id == Frame) return true;
  for (Window f : EarlierFrames)
    if (f != 0 && f == id) return true;
  return false;
}
}  // namespace

bool X11ConnectionOf(SDL_Window* window, TX11Connection& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  out.Display = info.info.x11.display;
  out.Fd = ConnectionNumber(info.info.x11.display);
  return out.Fd >= 0;
}

void X11SetWindowName(SDL_Window* window, const std::string& utf8) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = info.info.x11.display;
  // SDL leaves the name a window manager shows as it was at the start (and writes the
  // old-style one in the locale's bytes): both are set here, in UTF-8.
  XChangeProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty text;
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &text) >= Success) {
    XSetWMName(d, info.info.x11.window, &text);
    XFree(text.value);
  }
  XFlush(d);
}

bool X11WindowPlace(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* d = info.info.x11.display;
  Window child = 0;
  int rx = 0, ry = 0;
  // Fails (and the error handler notes it) only for a window another client destroyed.
  if (!XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &rx, &ry,
                             &child))
    return false;
  x = rx;
  y = ry;
  return true;
}

namespace {
Bool IsMapNotifyOf(Display*, XEvent* e, XPointer window) {
  return e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(window);
}
}  // namespace

bool X11MapWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* d = info.info.x11.display;
  Window w = info.info.x11.window;
  XMapWindow(d, w);
  XFlush(d);
  // The MapNotify is taken here, as SDL's own show takes it; a window manager maps the
  // window only once it has framed it. Bounded: one that never does must not hang us.
  const Uint64 end = SDL_GetTicks64() + 5000;
  XEvent e;
  while (!XCheckIfEvent(d, &e, IsMapNotifyOf, reinterpret_cast<XPointer>(&w))) {
    if (X11WindowLost() || SDL_GetTicks64() >= end) return false;
    SDL_Delay(1);
  }
  return true;
}

bool X11HasQueuedEvents(_XDisplay* display) { return XEventsQueued(display, QueuedAlready) > 0; }

bool X11IsFocusChange(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const int type = e.syswm.msg->msg.x11.event.type;
  return type == FocusIn || type == FocusOut;
}

bool X11EventWanted(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  switch (x.type) {
    case ButtonPress:
    case ButtonRelease:
    case FocusIn:
    case FocusOut:
    case DestroyNotify:
    case ReparentNotify: return true;
    case PropertyNotify: return Frame != 0 && x.xproperty.window == Frame;
    default: return false;
  }
}

namespace {
// The game's window while it is watched (0: none), and whether it was lost. Set and
// read on the one thread that makes X requests; the handler runs inside those.
Window Watched = 0;
bool Lost = false;
XErrorHandler PreviousHandler = nullptr;
// Resources the server frees together with the window (a render picture of it).
XID DiesWithWindow[4] = {};

bool DiesWithTheWindow(XID id) {
  for (XID d : DiesWithWindow)
    if (d != 0 && d == id) return true;
  return false;
}

// Every request on the window fails once another client destroyed it, and the
// handler SDL leaves in place would end the program with Xlib's own text. Those
// failures only note the loss, and once it is known every failure is taken for one
// of its consequences; the pump that noticed reports it.
int OnError(Display* d, XErrorEvent* e) {
  // A frame the window manager destroyed before our request on it came.
  if (WasFrame(e->resourceid) && e->error_code == BadWindow) return 0;
  if (Watched != 0 &&
      (Lost ||
       (e->resourceid == Watched && (e->error_code == BadWindow || e->error_code == BadDrawable)) ||
       DiesWithTheWindow(e->resourceid))) {
    Lost = true;
    return 0;
  }
  return PreviousHandler ? PreviousHandler(d, e) : 0;
}
}  // namespace

void X11WatchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Watched = 0;
  Lost = false;
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Watched = info.info.x11.window;
  Frame = 0;
  // Once: the handler stays for the rest of the run, since errors of requests made
  // before the loss was noticed may still be on their way.
  static const bool installed = [] {
    PreviousHandler = XSetErrorHandler(OnError);
    return true;
  }();
  (void)installed;
}

void X11UnwatchWindow() { Watched = 0; }

void X11WatchWithWindow(unsigned long id, bool on) {
  for (XID& d : DiesWithWindow)
    if (on ? d == 0 : d == id) {
      d = on ? id : 0;
      return;
    }
}

bool X11WindowLost(const SDL_Event* e) {
  if (e && Watched != 0 && e->type == SDL_SYSWMEVENT && e->syswm.msg &&
      e->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = e->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == Watched) Lost = true;
  }
  return Lost;
}

bool X11FrameAsksRepaint(const SDL_Event& e) {
  if (Watched == 0 || e.type != SDL_SYSWMEVENT || !e.syswm.msg ||
      e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  Display* d = x.xany.display;
  if (x.type == ReparentNotify && x.xreparent.window == Watched) {
    if (x.xreparent.parent == Frame) return false;
    if (Frame != 0) {
      std::copy(EarlierFrames + 1, EarlierFrames + 4, EarlierFrames);
      EarlierFrames[3] = Frame;
    }
    Frame = x.xreparent.parent == DefaultRootWindow(d) ? 0 : x.xreparent.parent;
    if (Frame == 0) return false;
    if (AllowCommits == 0) AllowCommits = XInternAtom(d, "_XWAYLAND_ALLOW_COMMITS", False);
    XSelectInput(d, Frame, PropertyChangeMask);
    // Commits may have been allowed before we watched: the picture again, in case.
    return true;
  }
  return x.type == PropertyNotify && Frame != 0 && x.xproperty.window == Frame &&
         x.xproperty.atom == AllowCommits && x.xproperty.state == PropertyNewValue;
}
