// The desktop's side of the start-up feedback, for the end-to-end tests:
//
//   startup_info watch MARKER     prints every message sent to the root window in
//                                 _NET_STARTUP_INFO_BEGIN / _NET_STARTUP_INFO client
//                                 messages, one a line, put together per sender; "ready"
//                                 first, once it watches; ends after printing MARKER
//   startup_info send MESSAGE     sends MESSAGE that way, from a window of its own
//   startup_info id WINDOW        prints the window's _NET_STARTUP_ID (UTF8_STRING) as
//                                 it is, or exits 1 when it has none
//
// WINDOW is an id as xdotool prints it (decimal) or in hex (0x...). Exit 2 on bad usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

int Watch(Display* d, const std::string& marker) {
  const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
  XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  std::map<Window, std::string> partial;  // by sender; a BEGIN starts anew
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != ClientMessage || e.xclient.format != 8) continue;
    if (e.xclient.message_type == begin) {
      partial[e.xclient.window].clear();
    } else if (e.xclient.message_type != more || !partial.count(e.xclient.window)) {
      continue;  // not ours, or the rest of a message whose start we missed
    }
    std::string& text = partial[e.xclient.window];
    const char* bytes = e.xclient.data.b;
    const void* nul = std::memchr(bytes, '\0', 20);
    if (!nul) {
      text.append(bytes, 20);
      continue;
    }
    text.append(bytes, static_cast<const char*>(nul) - bytes);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    const bool last = text == marker;
    partial.erase(e.xclient.window);
    if (last) return 0;
  }
}

int Send(Display* d, const std::string& message) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  const Window w = XCreateWindow(d, DefaultRootWindow(d), -100, -100, 1, 1, 0, CopyFromParent,
                                 InputOnly, CopyFromParent, CWOverrideRedirect, &a);
  const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
  const std::string all = message + std::string(1, '\0');
  for (size_t at = 0; at < all.size(); at += 20) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = at == 0 ? begin : more;
    e.xclient.format = 8;
    std::memcpy(e.xclient.data.b, all.data() + at, std::min<size_t>(20, all.size() - at));
    XSendEvent(d, DefaultRootWindow(d), False, PropertyChangeMask, &e);
  }
  XSync(d, False);
  XDestroyWindow(d, w);
  XSync(d, False);
  return 0;
}

int Id(Display* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(d, "_NET_STARTUP_ID", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  if (XGetWindowProperty(d, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) != Success ||
      type == None) {
    std::fprintf(stderr, "startup_info: the window has no _NET_STARTUP_ID\n");
    return 1;
  }
  int rc = 0;
  if (type != utf8 || format != 8) {
    std::fprintf(stderr, "startup_info: _NET_STARTUP_ID is not a UTF8_STRING\n");
    rc = 1;
  } else {
    std::fwrite(data, 1, n, stdout);
    std::printf("\n");
  }
  XFree(data);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "watch") != 0 && std::strcmp(argv[1], "send") != 0 &&
                    std::strcmp(argv[1], "id") != 0)) {
    std::fprintf(stderr,
                 "usage: startup_info watch MARKER | startup_info send MESSAGE | startup_info id WINDOW\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "startup_info: cannot open the display\n");
    return 1;
  }
  int rc = 0;
  if (std::strcmp(argv[1], "watch") == 0)
    rc = Watch(d, argv[2]);
  else if (std::strcmp(argv[1], "send") == 0)
    rc = Send(d, argv[2]);
  else
    rc = Id(d, Window(std::strtoul(argv[2], nullptr, 0)));
  XCloseDisplay(d);
  return rc;
}
