// Presenting at scale 2 against scale 1: the real SDL backend's windows on the X server
// (DISPLAY must be set, on a screen of at least 1942 x 920), fed the rectangles the game
// itself presents, recorded from a run of the headless program with the pixels of each
// (the idle main menu, a new game with the hero walking, the help page scrolled by a held
// button), and the whole window with every pixel changed as the worst case. At both
// scales the backend looks only at the blocks whose stamps changed and sends only what
// differs; above scale 1 the server scales. Each round is followed by the same round at
// scale 1 in a second window: x_scale1 is the time over that, and the bound is 2 (scale 1
// itself, in the first window, shows how alike the two windows measure).
//
// The pixel scaling alone (into memory, no window) is measured beside it against a memcpy
// of the form's rectangle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_window.h"
#include "platform/core/seam/scaled_backend.h"
#include "platform/core/seam/shown_form.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

constexpr int kW = 642, kH = 460;

// The presents of a run: the form at the start, then per present its rectangle and
// the pixels that changed in the form since the present before.
struct TPatch {
  TRect Area;
  TPixels Pixels;
};
struct TFrame {
  TRect Rect;
  std::vector<TPatch> Patches;
};
struct TWorkload {
  TSurface Start;
  std::vector<TFrame> Frames;
  double MeanArea = 0;     // of the rectangles, as a share of the window
  double MeanChanged = 0;  // of the pixels that changed, as a share of the window
};

TWorkload RecordGame() {
  TWorkload w;
  TProgram p;
  TSurface last = p.FormSurface();
  w.Start = last;
  std::vector<TRect> parts;
  p.Backend().OnPresent = [&](const TSurface& form, const TRect& r) {
    TFrame f{r, {}};
    parts.clear();
    ChangedParts(form, last, {0, 0, form.Width, form.Height}, parts);
    for (const TRect& part : parts) {
      TPatch patch{part, {}};
      for (int y = part.Y; y < part.Y + part.H; ++y)
        patch.Pixels.insert(patch.Pixels.end(), form.Row(y) + part.X,
                            form.Row(y) + part.X + part.W);
      f.Patches.push_back(std::move(patch));
    }
    w.Frames.push_back(std::move(f));
  };
  p.RunFor(2000);
  p.ClickItem(4);  // "neues Spiel"
  p.RunUntilTrue([] { return Game.Running && !Game.Busy; }, 10'000);
  p.HoldKey(VK_RIGHT, 0, 3000);
  p.RunFor(4000);
  p.ClickItem(1);  // "optionen"
  p.RunFor(500);
  p.ClickItem(7);  // "Anleitung"
  p.RunUntilTrue([] { return Game.HelpShowing && !Game.Busy; }, 10'000);
  p.MoveCursor(320, 400);
  p.RunFor(30);
  p.Backend().MouseDown();
  p.RunFor(1000);
  p.Backend().MouseUp();
  p.RunFor(100);
  p.Backend().OnPresent = nullptr;
  double area = 0, changed = 0;
  for (const TFrame& f : w.Frames) {
    area += double(f.Rect.W) * double(f.Rect.H);
    for (const TPatch& patch : f.Patches) changed += double(patch.Area.W) * double(patch.Area.H);
  }
  const double n = double(std::max<size_t>(w.Frames.size(), 1)) * kW * kH;
  w.MeanArea = area / n;
  w.MeanChanged = changed / n;
  return w;
}

// The whole window, every pixel changed every time.
TWorkload FullWindow(const TSurface& start) {
  TWorkload w;
  w.Start = start;
  for (int k = 0; k < 2; ++k) {
    TPatch all{{0, 0, kW, kH}, w.Start.Pixels};
    for (uint32_t& px : all.Pixels) px ^= k == 0 ? 0x010101u : 0;
    w.Frames.push_back({{0, 0, kW, kH}, {all}});
  }
  w.MeanArea = w.MeanChanged = 1;
  return w;
}

const TWorkload& Workload(int which) {
  static const TWorkload game = RecordGame();
  static const TWorkload full = FullWindow(game.Start);
  return which == 0 ? game : full;
}

// Two windows side by side for the whole run: one at scale 2 (1284 x 920) and one at
// scale 1, each with its own SDL backend, as the program has at either scale.
struct TWindows {
  TScaledBackend* Scaled = nullptr;
  TSdlBackend* One = nullptr;
};
TWindows Windows(std::string& why) {
  return OpenOnce<TWindows>(
      [](TWindows& windows, std::string& error) {
        windows.Scaled = new TScaledBackend(std::make_unique<TSdlBackend>(), 2, false);
        windows.Scaled->OpenWindow("bench scale 2", TSurface(), 0, 0, kW, kH);
        if (windows.Scaled->Scale() != 2) error = "the screen is smaller than 1926 x 920";
        windows.One = new TSdlBackend();
        windows.One->OpenWindow("bench scale 1", TSurface(), 2 * kW + 16, 0, kW, kH);
        SettleWindows({windows.Scaled, windows.One});
        TRect screen = windows.One->ScreenBounds();
        if (!screen.Empty() && screen.W < 3 * kW + 16)
          error = "the screen is smaller than 1942 x 920";
      },
      why);
}

// Plays the workload's presents once into the backend; the time spent presenting, in ns.
// Presents do not wait for the X server: the round ends waiting until it has shown them
// all, so its work counts too and does not run on beside the next round.
double PresentRound(TBackend& b, TSdlBackend& sdl, const TWorkload& w) {
  TSurface form = w.Start;
  double ns = 0;
  for (const TFrame& f : w.Frames) {
    for (const TPatch& p : f.Patches) {
      for (int y = 0; y < p.Area.H; ++y)
        std::memcpy(form.Row(p.Area.Y + y) + p.Area.X,
                    p.Pixels.data() + size_t(y) * size_t(p.Area.W), size_t(p.Area.W) * 4);
      form.MarkDirty(p.Area);  // as every drawing call does
    }
    auto t0 = std::chrono::steady_clock::now();
    b.Present(form, f.Rect);
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  auto t0 = std::chrono::steady_clock::now();
  sdl.FinishPresents();
  ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  return ns;
}

// range(0): the scale; range(1): 0 the game's rectangles, 1 the whole window. Every round
// at the scale is followed by the same round at scale 1 in the other window, so a load
// that comes and goes falls on both alike: x_scale1 is the one's time over the other's.
void BM_PresentSdl(benchmark::State& state) {
  std::string why;
  TWindows win = Windows(why);
  if (!win.Scaled) {
    state.SkipWithError(why.c_str());
    return;
  }
  const int scale = int(state.range(0));
  const TWorkload& w = Workload(int(state.range(1)));
  TBackend& measured = scale == 1 ? static_cast<TBackend&>(win.Scaled->Inner()) : *win.Scaled;
  auto& measuredSdl = static_cast<TSdlBackend&>(win.Scaled->Inner());
  PresentRound(measured, measuredSdl, w);  // warm
  PresentRound(*win.One, *win.One, w);
  double ns = 0, one = 0;
  for (auto _ : state) {
    double round = PresentRound(measured, measuredSdl, w);
    ns += round;
    state.SetIterationTime(round / 1e9);
    one += PresentRound(*win.One, *win.One, w);
  }
  const double per = ns / double(state.iterations());
  state.counters["server_scales"] = measuredSdl.ServerScales();
  state.counters["x_scale1"] = ns / one;
  state.counters["us_per_present"] = per / 1000.0 / double(w.Frames.size());
  state.counters["presents"] = double(w.Frames.size());
  state.counters["rect_pct"] = 100.0 * w.MeanArea;
  state.counters["changed_pct"] = 100.0 * w.MeanChanged;
}
BENCHMARK(BM_PresentSdl)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"scale", "full"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

// The scaling of the whole form into memory, against one memcpy of the form.
void BM_ScalePixels(benchmark::State& state) {
  const int scale = int(state.range(0));
  const TSurface& form = Workload(1).Start;
  std::vector<uint32_t> dst(size_t(kW * scale) * size_t(kH * scale));
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ScalePixels(form, {0, 0, kW, kH}, scale, dst.data(), size_t(kW * scale));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
      double(state.iterations());
  std::vector<uint32_t> copy(form.Pixels.size());
  const int64_t n = std::max<int64_t>(int64_t(state.iterations()), 50);
  auto t1 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < n; ++i) {
    std::memcpy(copy.data(), form.Pixels.data(), copy.size() * 4);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  const double copyNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t1).count() /
      double(n);
  state.counters["x_memcpy"] = ns / copyNs;
}
BENCHMARK(BM_ScalePixels)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
