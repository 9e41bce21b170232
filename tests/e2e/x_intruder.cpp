// Another X client doing what a careless or hostile one may do to the game's window,
// for the end-to-end tests.
//
//   x_intruder expose WINDOW COUNT   sends COUNT Expose events to the window with
//                                    XSendEvent; prints the milliseconds that took
//   x_intruder destroy WINDOW        destroys the window
//
// WINDOW is an id as xdotool prints it (decimal) or in hex (0x...). Exit 0 once the
// server has taken every request, 1 when it refused one, 2 on bad usage.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Refused = false;
int NoteRefusal(Display*, XErrorEvent* e) {
  char text[256];
  XGetErrorText(e->display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "x_intruder: the server refused: %s\n", text);
  Refused = true;
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const bool expose = argc == 4 && std::strcmp(argv[1], "expose") == 0;
  const bool destroy = argc == 3 && std::strcmp(argv[1], "destroy") == 0;
  if (!expose && !destroy) {
    std::fprintf(stderr, "usage: x_intruder expose WINDOW COUNT | x_intruder destroy WINDOW\n");
    return 2;
  }
  const Window window = Window(std::strtoul(argv[2], nullptr, 0));
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x_intruder: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(NoteRefusal);
  if (destroy) {
    XDestroyWindow(d, window);
    XSync(d, False);
  } else {
    const long count = std::strtol(argv[3], nullptr, 10);
    const auto start = std::chrono::steady_clock::now();
    XEvent e{};
    e.xexpose.type = Expose;
    e.xexpose.display = d;
    e.xexpose.window = window;
    e.xexpose.width = 642;
    e.xexpose.height = 460;
    for (long i = 0; i < count && !Refused; ++i) XSendEvent(d, window, False, ExposureMask, &e);
    XSync(d, False);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("%lld\n", static_cast<long long>(ms));
  }
  XCloseDisplay(d);
  return Refused ? 1 : 0;
}
