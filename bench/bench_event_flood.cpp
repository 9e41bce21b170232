// A flood of Expose events another X client sends to the game's window, taken in by the
// real SDL backend (DISPLAY must be set): from the first event sent until the backend
// hands out the button press sent after the last one. Each round sends a tenth of the
// flood too, right before, so x_linear (the flood's time over ten times the tenth's) is
// 1 where the time grows with the number of events and 10 where it grows with its
// square, as it did while SDL kept every window-system event in its queue.
// The backend header comes first: Xlib's macros must not reach the toolkit's names.
#include "platform/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bench/bench_window.h"

namespace {

constexpr const char* kTitle = "bench event flood";

struct TTarget {
  TSdlBackend* Backend = nullptr;
  Display* Sender = nullptr;  // another client's connection
  Window Win = 0;
};

TTarget Target(std::string& why) {
  return OpenOnce<TTarget>(
      [](TTarget& t, std::string& error) {
        t.Backend = new TSdlBackend();
        t.Backend->OpenWindow(kTitle, TSurface(), 0, 0, 642, 460);
        SettleWindows({t.Backend});
        for (Uint32 id = 1; id < 16 && !t.Win; ++id) {
          SDL_Window* w = SDL_GetWindowFromID(id);
          SDL_SysWMinfo info;
          SDL_VERSION(&info.version);
          if (w && std::strcmp(SDL_GetWindowTitle(w), kTitle) == 0 &&
              SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
            t.Win = info.info.x11.window;
        }
        t.Sender = XOpenDisplay(nullptr);
        if (!t.Win || !t.Sender) error = "no X11 window to send to";
      },
      why);
}

// Sends count Expose events and a press and release of the left button after them;
// the nanoseconds until the backend hands out the press.
double Flood(const TTarget& t, long count) {
  const auto t0 = std::chrono::steady_clock::now();
  XEvent x{};
  x.xexpose.type = Expose;
  x.xexpose.window = t.Win;
  x.xexpose.width = 642;
  x.xexpose.height = 460;
  for (long i = 0; i < count; ++i) XSendEvent(t.Sender, t.Win, False, ExposureMask, &x);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent b{};
    b.xbutton.type = type;
    b.xbutton.window = t.Win;
    b.xbutton.button = Button1;
    b.xbutton.x = b.xbutton.y = 1;
    b.xbutton.same_screen = True;
    XSendEvent(t.Sender, t.Win, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &b);
  }
  XFlush(t.Sender);
  TBackendEvent e;
  bool pressed = false;
  double ns = 0;
  while (true) {
    while (t.Backend->PollEvent(e)) {
      if (e.Kind == TBackendEvent::MouseDown && !pressed) {
        pressed = true;
        ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
      }
      if (e.Kind == TBackendEvent::MouseUp && pressed) return ns;
    }
    t.Backend->WaitEvent(t.Backend->Now() + 1000);
  }
}

void BM_ExposeFlood(benchmark::State& state) {
  std::string why;
  TTarget t = Target(why);
  if (!t.Backend) {
    state.SkipWithError(why.c_str());
    return;
  }
  const long count = long(state.range(0));
  Flood(t, count / 10);  // warm
  double ns = 0, tenth = 0;
  for (auto _ : state) {
    tenth += Flood(t, count / 10);
    const double round = Flood(t, count);
    ns += round;
    state.SetIterationTime(round / 1e9);
  }
  state.counters["ns_per_event"] = ns / double(state.iterations()) / double(count);
  state.counters["x_linear"] = ns / (10 * tenth);
}
BENCHMARK(BM_ExposeFlood)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
