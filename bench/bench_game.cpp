// What the program draws while it plays and between rounds, each against the limit it
// must stay far below: a full game step against a memcpy of the bytes it writes and its
// 47 ms step interval, with warm caches and with caches evicted as the sleep between
// two steps leaves them; the end-of-round frames against their frame intervals (and, for
// the pure copies, a memcpy of their bytes); the high-score screen, the menu texts and a
// counter box against the 24 ms tick they run in.
//
// The program is booted on the headless backend, so every call below is the real game
// code drawing into the real back buffer and window surface. The banner, shrink and
// slide frames are the sequences' own frame functions, called without the clock-paced
// waits between frames (which sleep and cost nothing here).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/round_flow.h"
#include "game/round_setup.h"
#include "highscores/screen.h"
#include "menus/menu_pages.h"
#include "presentation/banners.h"
#include "presentation/board_drawing.h"
#include "presentation/counters.h"
#include "presentation/menu_panel.h"
#include "presentation/play_area.h"
#include "shell/main_loop.h"
#include "state/board.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr double kStepBudgetNs = 47e6;  // a game step falls due every 47 ms
constexpr double kTickNs = 24e6;        // the timer tick
// The frame intervals of the closing sequence: "more than 100 / 10 / 25 ms".
constexpr double kPulseFrameNs = 101e6, kShrinkFrameNs = 11e6, kSlideFrameNs = 26e6;

TProgram& Program() {
  static TProgram p;
  return p;
}

double NsSince(TClock::time_point t0) {
  return std::chrono::duration<double, std::nano>(TClock::now() - t0).count();
}

// One memcpy of bytes between two buffers of that size, the nanoseconds it takes here,
// timed for at least 20 ms so short copies are not lost in the clock's resolution.
double MemcpyNs(size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  std::memcpy(b.data(), a.data(), bytes);  // fault the pages in first
  int64_t n = 0;
  const auto t0 = TClock::now();
  do {
    for (int i = 0; i < 16; ++i, ++n) {
      std::memcpy(b.data(), a.data(), bytes);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
  } while (NsSince(t0) < 20e6);
  return NsSince(t0) / double(n);
}

// The loop's own wall time per iteration, measured beside the library's so that the
// ratios can be computed inside the benchmark (without paused sections: none of these
// pause).
struct TLoopTimer {
  TClock::time_point T0 = TClock::now();
  double PerIteration(const benchmark::State& state) const {
    return NsSince(T0) / double(state.iterations());
  }
};

void ReportAgainstMemcpy(benchmark::State& state, double ns, size_t bytes) {
  state.counters["x_memcpy"] = ns / MemcpyNs(bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// ---------------------------------------------------------------------------------------
// A full game step

// Everything a game step reads and changes, to put the round back where it started.
struct TRoundSnapshot {
  TGameState GameState;
  TPlayer Hero;
  TGhost GhostSlots[7];
  TScorePopup Labels[7];
  TCellState Cells[kMapCells];
  void Take() {
    GameState = Game;
    Hero = Player;
    std::memcpy(GhostSlots, Ghosts, sizeof Ghosts);
    std::memcpy(Labels, ScorePopups, sizeof ScorePopups);
    std::memcpy(Cells, Board, sizeof Board);
  }
  void Restore() const {
    Game = GameState;
    Player = Hero;
    std::memcpy(Ghosts, GhostSlots, sizeof Ghosts);
    std::memcpy(ScorePopups, Labels, sizeof ScorePopups);
    std::memcpy(Board, Cells, sizeof Board);
  }
};

// Level 1 on "leicht" as "neues Spiel" opens it, then filled up to six ghosts (on pill
// cells well away from the hero, so none reaches it between two restores) and six
// rising score labels. All four arrow keys are held, so the hero always walks (right
// wins where it is open) and eats pills on the way, as in real play.
void SetUpFullRound(benchmark::State& state) {
  TProgram& p = Program();
  Game.Difficulty = 2;
  NewGame();  // the reveal runs to the end on the virtual clock
  int ghosts = 0;
  for (int i = 1; i <= 6; ++i) ghosts += Ghosts[i].Colour != 0;
  for (int i = 0; i < kMapCells && ghosts < 6; ++i) {
    const int col = i % kMapCols, row = i / kMapCols;
    if (Board[i] != csPill || std::abs(col - Player.Col) + std::abs(row - Player.Row) < 12)
      continue;
    SpawnGhost(Game.Level, uint8_t(col), uint8_t(row));
    ++ghosts;
  }
  for (int i = 1; i <= 6; ++i)
    ScorePopups[i] = {40 + 96 * (i - 1), 200 + 10 * i, 100, uint8_t(i - 1)};
  for (int vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) p.PressKey(vk);
  if (ghosts != 6 || !Game.Running || Game.Level != 1)
    state.SkipWithError("the round did not come up with six ghosts on level 1");
}

// Evicts the caches, as the 47 ms the program sleeps between two game steps (with
// other programs running) do: writes a buffer larger than the last-level cache.
void EvictCaches() {
  static std::vector<uint8_t> junk(size_t(64) << 20);
  static uint8_t v = 0;
  std::memset(junk.data(), ++v, junk.size());
  benchmark::ClobberMemory();
}

// The memcpy of bytes, as MemcpyNs, but with the caches evicted before every copy.
double ColdMemcpyNs(size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  double total = 0;
  constexpr int kRuns = 40;
  for (int i = 0; i < kRuns; ++i) {
    EvictCaches();
    const auto t0 = TClock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    total += NsSince(t0);
  }
  return total / kRuns;
}

// Argument 0: back to back, everything in the caches. 1: the caches evicted before
// every step (outside the timing), as in the running program, against a memcpy that
// starts as cold.
void BM_GameStep(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  SetUpFullRound(state);
  TRoundSnapshot start;
  start.Take();
  // 16 steps (0.75 s of play) between restores: ghosts and hero move, labels rise, and
  // no ghost can reach the hero, so the round never ends inside a measured step.
  constexpr int kStepsPerRestore = 16;
  int steps = 0;
  double stepNs = 0;  // the timed steps alone, without restores and evictions
  for (auto _ : state) {
    if (steps++ % kStepsPerRestore == 0 || cold) {
      state.PauseTiming();
      if ((steps - 1) % kStepsPerRestore == 0) {
        start.Restore();
        Program().ClearSounds();
      }
      if (cold) EvictCaches();
      state.ResumeTiming();
    }
    const auto t0 = TClock::now();
    TakeGameStep();
    if (!Game.Running) {
      state.SkipWithError("the round ended inside a measured step");
      break;
    }
    DrawBoard();
    DrawActors();
    PresentBoard();
    benchmark::ClobberMemory();
    stepNs += NsSince(t0);
  }
  for (int vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) Program().ReleaseKey(vk);
  if (state.iterations() == 0) return;
  const double ns = stepNs / double(state.iterations());

  // What one step writes: 416 tiles, the hero, six ghosts, six labels, and the board
  // area of the window.
  constexpr size_t kBytes = 4 * (416 * 24 * 24 + 20 * 20 + 6 * 14 * 22 + 6 * 36 * 29 + 624 * 385);
  state.counters["x_memcpy"] = ns / (cold ? ColdMemcpyNs(kBytes) : MemcpyNs(kBytes));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  state.counters["pct_of_47ms"] = 100 * ns / kStepBudgetNs;
}
BENCHMARK(BM_GameStep)->Arg(0)->Unit(benchmark::kMicrosecond);
// Each iteration evicts 64 MB outside the timing: a fixed count keeps the run short.
BENCHMARK(BM_GameStep)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// The closing sequence, one frame each

// One PulseBanner frame: black banner, two outlined texts (four fonts), banner to the
// window. The argument picks the round-end text; the phases 1..4 take turns.
void BM_PulseBannerFrame(benchmark::State& state) {
  Program();
  const TRoundEndText& text = RoundEndTexts[state.range(0)];
  uint8_t phase = 0;
  TLoopTimer timer;
  for (auto _ : state) {
    if (++phase > 4) phase = 1;
    DrawPulseFrame(text.Title, text.Subtitle, phase);
    benchmark::ClobberMemory();
  }
  state.counters["pct_of_frame"] = 100 * timer.PerIteration(state) / kPulseFrameNs;
}
BENCHMARK(BM_PulseBannerFrame)->DenseRange(rkCleared, rkGameOver)->Unit(benchmark::kMicrosecond);

// One ShrinkBanner frame, the 96 frames in turn (300 x 96 down to 4 x 12).
void BM_ShrinkBannerFrame(benchmark::State& state) {
  Program();
  std::vector<TShrink> frames;
  TShrink shrink;
  do {
    shrink.Step();
    frames.push_back(shrink);
  } while (!shrink.Done());
  size_t bytes = 0;
  for (const TShrink& f : frames) bytes += size_t(f.W) * size_t(f.H) * 4;
  bytes /= frames.size();

  size_t i = 0;
  TLoopTimer timer;
  for (auto _ : state) {
    const TShrink& f = frames[i++ % frames.size()];
    DrawShrinkFrame(f.W, f.H);
    benchmark::ClobberMemory();
  }
  const double ns = timer.PerIteration(state);
  state.counters["frames"] = double(frames.size());
  state.counters["pct_of_frame"] = 100 * ns / kShrinkFrameNs;
  ReportAgainstMemcpy(state, ns, bytes);
}
BENCHMARK(BM_ShrinkBannerFrame)->Unit(benchmark::kMicrosecond);

// The 49 steps both slides share.
std::vector<int> SlideSteps() {
  std::vector<int> moved;
  TSlide slide;
  do {
    slide.Step();
    moved.push_back(slide.Moved);
  } while (!slide.Done());
  return moved;
}

// One WipeBoard frame, the 49 in turn: the board moved up by p, black below it. Every
// frame writes the whole board area of the window.
void BM_WipeBoardFrame(benchmark::State& state) {
  Program();
  const std::vector<int> steps = SlideSteps();
  size_t i = 0;
  TLoopTimer timer;
  for (auto _ : state) {
    DrawWipeFrame(steps[i++ % steps.size()]);
    benchmark::ClobberMemory();
  }
  const double ns = timer.PerIteration(state);
  state.counters["frames"] = double(steps.size());
  state.counters["pct_of_frame"] = 100 * ns / kSlideFrameNs;
  ReportAgainstMemcpy(state, ns, size_t(624) * 384 * 4);
}
BENCHMARK(BM_WipeBoardFrame)->Unit(benchmark::kMicrosecond);

// One RevealBoard frame, the 49 in turn: the bottom h rows of the board at the top.
void BM_RevealBoardFrame(benchmark::State& state) {
  Program();
  const std::vector<int> steps = SlideSteps();
  size_t bytes = 0;
  for (int h : steps) bytes += size_t(624) * size_t(h) * 4;
  bytes /= steps.size();
  size_t i = 0;
  TLoopTimer timer;
  for (auto _ : state) {
    DrawRevealFrame(steps[i++ % steps.size()]);
    benchmark::ClobberMemory();
  }
  const double ns = timer.PerIteration(state);
  state.counters["pct_of_frame"] = 100 * ns / kSlideFrameNs;
  ReportAgainstMemcpy(state, ns, bytes);
}
BENCHMARK(BM_RevealBoardFrame)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// Screens and boxes drawn from a click or a tick

// The whole table screen: background, panel, title, header, ten rows, to the window.
void BM_ShowHighScores(benchmark::State& state) {
  Program();
  TLoopTimer timer;
  for (auto _ : state) {
    ShowHighScores();
    benchmark::ClobberMemory();
  }
  state.counters["pct_of_tick"] = 100 * timer.PerIteration(state) / kTickNs;
}
BENCHMARK(BM_ShowHighScores)->Unit(benchmark::kMicrosecond);

// The eight item texts of a page (one font), as PaintBackground draws them.
void BM_DrawMenuLabels(benchmark::State& state) {
  Program();
  const TMenuPage page = TMenuPage(state.range(0));
  TLoopTimer timer;
  for (auto _ : state) {
    DrawMenuLabels(page);
    benchmark::ClobberMemory();
  }
  state.counters["pct_of_tick"] = 100 * timer.PerIteration(state) / kTickNs;
}
BENCHMARK(BM_DrawMenuLabels)->Arg(mpMain)->Arg(mpSettings)->Unit(benchmark::kMicrosecond);

// The score box with five digits: five empty cells, five digits, the box to the window.
void BM_DrawCounter(benchmark::State& state) {
  Program();
  int32_t value = 10000;
  TLoopTimer timer;
  for (auto _ : state) {
    DrawCounter(kScoreX, kCounterTop, value, kScoreCells);
    if (++value > 99999) value = 10000;
    benchmark::ClobberMemory();
  }
  const double ns = timer.PerIteration(state);
  state.counters["pct_of_tick"] = 100 * ns / kTickNs;
  ReportAgainstMemcpy(state, ns, size_t(4) * (5 * 12 * 17 + 5 * 9 * 17 + 50 * 20));
}
BENCHMARK(BM_DrawCounter);

}  // namespace

BENCHMARK_MAIN();
