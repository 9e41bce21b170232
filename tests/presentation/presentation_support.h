// Helpers shared by the presentation tests: a quiet round to draw, rectangle comparisons
// against the pictures, and a recorder that catches every frame an animation puts on
// the window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/level_tiles.h"
#include "game/round_setup.h"
#include "state/board.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/level_maps.h"
#include "tests/support/program.h"

namespace presentation_test {

// A round in progress on an all-empty board of level: no ghosts, no labels, not in power
// mode, the hero standing in the bottom-right cell out of the way.
inline void QuietRound(uint8_t level = 1) {
  Game.Level = level;
  Game.Difficulty = 2;
  Game.PowerMode = false;
  Game.PowerStart = 0;
  Game.AnimPhase = 0;
  for (TCellState& c : Board) c = csEmpty;
  Player = {};
  Player.Col = 25;
  Player.Row = 15;
  Player.Facing = 1;
  for (int i = 1; i <= 6; ++i) {
    Ghosts[i] = {};
    ScorePopups[i] = {};
  }
}

inline int CellIndex(int col, int row) { return row * kMapCols + col; }
// The back-buffer point of a cell's top-left corner.
inline int CellX(int col) { return 5 + 24 * col; }
inline int CellY(int row) { return 65 + 24 * row; }

// A pixel source for comparisons: (dx, dy) inside a rectangle to the expected pixel.
using TPixels = std::function<uint32_t(int dx, int dy)>;

// The cell of a picture (TileSheet(), HeroStrip() ...) with its top-left corner at (sx, sy).
inline TPixels Picture(HDC picture, int sx, int sy) {
  return [picture, sx, sy](int dx, int dy) {
    return TProgram::PicturePixel(picture, sx + dx, sy + dy);
  };
}
// What a surface held at (x, y) and beyond.
inline TPixels Snapshot(const TSurface& s, int x, int y) {
  auto copy = std::make_shared<TSurface>(s);
  return [copy, x, y](int dx, int dy) { return copy->Pixel(x + dx, y + dy); };
}
// A picture ORed over what lay beneath.
inline TPixels Ored(TPixels under, TPixels over) {
  return [under, over](int dx, int dy) { return under(dx, dy) | over(dx, dy); };
}
inline TPixels Colour(uint32_t c) {
  return [c](int, int) { return c; };
}

// The w x h rectangle of s at (x, y) holds exactly the expected pixels.
inline testing::AssertionResult RegionIs(const TSurface& s, int x, int y, int w, int h,
                                         const TPixels& expected) {
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) {
      const uint32_t got = s.Pixel(x + dx, y + dy), want = expected(dx, dy);
      if (got != want) {
        std::ostringstream m;
        m << std::hex << "pixel (" << std::dec << x + dx << ", " << y + dy << ") is 0x" << std::hex
          << got << ", expected 0x" << want;
        return testing::AssertionFailure() << m.str();
      }
    }
  return testing::AssertionSuccess();
}

// Two w x h rectangles of two surfaces hold the same pixels.
inline testing::AssertionResult SameRegion(const TSurface& a, int ax, int ay, const TSurface& b,
                                           int bx, int by, int w, int h) {
  return RegionIs(a, ax, ay, w, h,
                  [&b, bx, by](int dx, int dy) { return b.Pixel(bx + dx, by + dy); });
}

// The back buffer's board area filled so that every pixel tells where it came from:
// bit 23 set (never black), the row above bit 10, the column below.
constexpr uint32_t PatternPixel(int x, int y) {
  return 0x800000u | (uint32_t(y) << 10) | uint32_t(x);
}
inline int PatternRow(uint32_t pixel) { return int((pixel & 0x7FFFFFu) >> 10); }
inline void FillBoardWithPattern() {
  TSurface& bb = BackBufferImage()->Bitmap;
  for (int y = 65; y < 65 + 384; ++y)
    for (int x = 5; x < 5 + 624; ++x) bb.Row(y)[x] = PatternPixel(x, y);
}

// Watches a rectangle of the window's own surface while the program runs. Every virtual
// millisecond it looks whether something was drawn there since its last look and, if so,
// keeps a copy stamped with the time it was drawn (the millisecond before). With a
// marker colour it paints the rectangle in that colour again after each look, so every
// frame is seen on its own, also one that only covers part of an earlier one; without,
// a frame is whatever differs from the previous look.
class TFrameRecorder {
 public:
  struct TFrame {
    uint64_t Time;
    TSurface Pixels;  // the watched rectangle, origin at its top-left corner
  };

  TFrameRecorder(TProgram& p, TRect area, std::optional<uint32_t> marker)
      : FState(std::make_shared<TState>()) {
    FState->Program = &p;
    FState->Area = area;
    FState->Marker = marker;
    FState->Last = Cut();
    if (marker) Paint();
    Schedule(FState);
  }
  ~TFrameRecorder() { Stop(); }
  TFrameRecorder(const TFrameRecorder&) = delete;
  TFrameRecorder& operator=(const TFrameRecorder&) = delete;

  void Stop() { FState->Stopped = true; }
  const std::vector<TFrame>& Frames() const { return FState->Frames; }

 private:
  struct TState {
    TProgram* Program = nullptr;
    TRect Area;
    std::optional<uint32_t> Marker;
    TSurface Last;
    std::vector<TFrame> Frames;
    bool Stopped = false;
  };
  std::shared_ptr<TState> FState;

  TSurface Cut() const { return CutOf(*FState); }
  void Paint() { PaintOf(*FState); }

  static TSurface CutOf(const TState& s) {
    const TSurface& form = Form1->Surface();
    TSurface out(s.Area.W, s.Area.H);
    for (int y = 0; y < s.Area.H; ++y)
      for (int x = 0; x < s.Area.W; ++x) out.Row(y)[x] = form.Pixel(s.Area.X + x, s.Area.Y + y);
    return out;
  }
  static void PaintOf(const TState& s) {
    TSurface& form = Form1->Surface();
    for (int y = 0; y < s.Area.H; ++y)
      std::fill_n(form.Row(s.Area.Y + y) + s.Area.X, s.Area.W, *s.Marker);
  }
  static bool Unchanged(const TState& s) {
    const TSurface& form = Form1->Surface();
    for (int y = 0; y < s.Area.H; ++y) {
      const uint32_t* row = form.Row(s.Area.Y + y) + s.Area.X;
      for (int x = 0; x < s.Area.W; ++x)
        if (row[x] != (s.Marker ? *s.Marker : s.Last.Row(y)[x])) return false;
    }
    return true;
  }
  static void Schedule(const std::shared_ptr<TState>& s) {
    s->Program->Backend().At(s->Program->Now() + 1, [s] {
      if (s->Stopped || !Form1) return;
      if (!Unchanged(*s)) {
        s->Frames.push_back({s->Program->Now() - 1, CutOf(*s)});
        if (s->Marker)
          PaintOf(*s);
        else
          s->Last = s->Frames.back().Pixels;
      }
      Schedule(s);
    });
  }
};

// The bounding box of the pixels of s that are not c.
inline TRect BoxNotOf(const TSurface& s, uint32_t c) {
  int x0 = s.Width, y0 = s.Height, x1 = -1, y1 = -1;
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x)
      if (s.Pixel(x, y) != c) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Play is stopped for an animation, as its callers leave it.
inline void AnimationFlags() {
  Game.Running = false;
  Game.Busy = true;
}

// The 49 steps of both slides, as the divisor growing by 2 makes them.
inline const std::vector<int>& SlideOffsets() {
  static const std::vector<int> v = {
      33,  60,  83,  103, 121, 137, 152, 165, 177, 188, 199, 209, 218, 227, 235, 243, 250,
      257, 264, 270, 276, 282, 288, 293, 298, 303, 308, 313, 318, 322, 326, 330, 334, 338,
      342, 346, 350, 353, 356, 359, 362, 365, 368, 371, 374, 377, 380, 383, 384};
  return v;
}

}  // namespace presentation_test
