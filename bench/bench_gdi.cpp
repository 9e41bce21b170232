// Drawing operations against what the game asks of them every game step: the board copy
// (624 x 385) between the 637 x 457 back buffer and the window, the OR and AND passes over
// the board, one sprite, a stretch frame of the closing banner, and a font created, used
// for a 20-character text and deleted, as the help page does for every text segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/core/draw/font_cache.h"
#include "platform/core/draw/gdi.h"

namespace {

constexpr int kFrameW = 637, kFrameH = 457;
constexpr int kBoardW = 624, kBoardH = 385;

TSurface Pattern(int w, int h, uint32_t seed) {
  TSurface s(w, h);
  uint32_t v = seed;
  for (uint32_t& p : s.Pixels) {
    v = v * 1664525u + 1013904223u;
    p = v >> 8;
  }
  return s;
}

void BoardBlit(benchmark::State& state, TRasterOp op) {
  TSurface back = Pattern(kFrameW, kFrameH, 1), window = Pattern(kFrameW, kFrameH, 2);
  TCanvas src(&back), dst(&window);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    BitBlt(&dst, 7, 68, kBoardW, kBoardH, &src, 4, 65, op);
    benchmark::DoNotOptimize(window.Pixels.data());
    benchmark::ClobberMemory();
  }
  const double blitNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
      double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * kBoardW * kBoardH * 4);

  // The same bytes with one memcpy, timed here too so the ratio comes from one run.
  std::vector<uint32_t> a(size_t(kBoardW) * kBoardH, 1), b(a.size(), 2);
  const int64_t n = std::max<int64_t>(int64_t(state.iterations()), 50);
  auto t1 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < n; ++i) {
    std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  const double copyNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t1).count() /
      double(n);
  state.counters["x_memcpy"] = blitNs / copyNs;
}

void BM_BoardCopy_SRCCOPY(benchmark::State& state) { BoardBlit(state, SRCCOPY); }
void BM_Board_SRCPAINT(benchmark::State& state) { BoardBlit(state, SRCPAINT); }
void BM_Board_SRCAND(benchmark::State& state) { BoardBlit(state, SRCAND); }

void BM_BoardCopy_memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(size_t(kBoardW) * kBoardH, 1), b(a.size(), 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size() * sizeof(uint32_t)));
}

// One 14 x 22 figure ORed from its picture onto the back buffer.
void BM_Sprite14x22_SRCPAINT(benchmark::State& state) {
  TSurface sheet = Pattern(176, 22, 3), back = Pattern(kFrameW, kFrameH, 4);
  TCanvas src(&sheet), dst(&back);
  int i = 0;
  for (auto _ : state) {
    BitBlt(&dst, 5 + (i % 26) * 24, 65 + (i / 26 % 16) * 24, 14, 22, &src, (i % 8) * 22, 0,
           SRCPAINT);
    ++i;
    benchmark::ClobberMemory();
  }
}

// One frame of the closing banner: 300 x 100 squeezed to 148 x 12.
void BM_StretchBannerFrame(benchmark::State& state) {
  TSurface back = Pattern(kFrameW, kFrameH, 5), window = Pattern(642, 460, 6);
  TCanvas src(&back), dst(&window);
  for (auto _ : state) {
    StretchBlt(&dst, 316 - 74, 250 - 6, 148, 12, &src, 166, 200, 300, 100, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

const char kText[] = "Pillen fressen: 1234";  // 20 characters
static_assert(sizeof(kText) - 1 == 20);

void CreateDrawDelete(TCanvas& c, int height, int width) {
  HFONT f = CreateFontA(-height, width, 0, 0, FW_EXTRABOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        CLIP_LH_ANGLES, PROOF_QUALITY, FF_SCRIPT, "DEFAULT");
  HFONT old = SelectObject(&c, f);
  TextOutA(&c, 20, 30, kText, 20);
  SelectObject(&c, old);
  DeleteObject(f);
}

// Warm: the request was seen before, as on every scroll of the help page.
void BM_FontCreateDrawDelete_Warm(benchmark::State& state) {
  TSurface page(630, 420);
  TCanvas c(&page);
  SetBkMode(&c, TRANSPARENT);
  SetTextColor(&c, RGB(255, 255, 255));
  CreateDrawDelete(c, 16, 0);
  for (auto _ : state) {
    CreateDrawDelete(c, 16, 0);
    benchmark::ClobberMemory();
  }
}

// Cold: the first time for this request: fontconfig match, new size and 20 glyphs
// rendered; the face file is already open.
void BM_FontCreateDrawDelete_ColdRequest(benchmark::State& state) {
  TSurface page(630, 420);
  TCanvas c(&page);
  SetBkMode(&c, TRANSPARENT);
  ResetFontCaches();
  CreateDrawDelete(c, 16, 0);  // opens the face
  int i = 0;
  for (auto _ : state) {
    CreateDrawDelete(c, 8 + i % 60, 1 + i / 60 % 60);
    ++i;
    if (i % 3600 == 0) {
      state.PauseTiming();
      ResetFontCaches();
      CreateDrawDelete(c, 16, 0);
      state.ResumeTiming();
    }
  }
}

// Cold as at start-up: every cache empty, so the face file is opened and parsed too.
void BM_FontCreateDrawDelete_ColdStart(benchmark::State& state) {
  TSurface page(630, 420);
  TCanvas c(&page);
  SetBkMode(&c, TRANSPARENT);
  for (auto _ : state) {
    state.PauseTiming();
    ResetFontCaches();
    state.ResumeTiming();
    CreateDrawDelete(c, 16, 0);
  }
}

}  // namespace

BENCHMARK(BM_BoardCopy_SRCCOPY);
BENCHMARK(BM_BoardCopy_memcpy);
BENCHMARK(BM_Board_SRCPAINT);
BENCHMARK(BM_Board_SRCAND);
BENCHMARK(BM_Sprite14x22_SRCPAINT);
BENCHMARK(BM_StretchBannerFrame);
BENCHMARK(BM_FontCreateDrawDelete_Warm);
BENCHMARK(BM_FontCreateDrawDelete_ColdRequest);
BENCHMARK(BM_FontCreateDrawDelete_ColdStart);

BENCHMARK_MAIN();
