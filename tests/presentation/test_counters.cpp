// The title-bar counters: digits centred in their box, the box cleared first, and the
// box shown in the window at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "presentation/counters.h"
#include "presentation_support.h"

using namespace presentation_test;

namespace {

struct TCounterCase {
  const char* Name;
  uint16_t CentreX;
  uint8_t Cells;
  int32_t Value;
  std::map<int, int> Digits;  // x in the back buffer -> digit drawn there
};

const TCounterCase kCases[] = {
    {"score 0", kScoreX, kScoreCells, 0, {{207, 0}}},
    {"score 65535",
     kScoreX,
     kScoreCells,
     65535,
     {{187, 6}, {197, 5}, {207, 5}, {217, 3}, {227, 5}}},
    {"time 210", kTimeX, kTimeCells, 210, {{259, 2}, {269, 1}, {279, 0}}},
    {"time 45", kTimeX, kTimeCells, 45, {{264, 4}, {274, 5}}},
    {"time 5", kTimeX, kTimeCells, 5, {{269, 5}}},
    {"lives 3", kLivesX, kLivesCells, 3, {{143, 3}}},
    {"lives 0", kLivesX, kLivesCells, 0, {{143, 0}}},
};

// The value with every cell of the box holding a digit, drawn first so that the case's
// drawing has to clear it.
int32_t FullBox(uint8_t cells) {
  int32_t v = 0;
  for (int i = 0; i < cells; ++i) v = v * 10 + 8;
  return v;
}

}  // namespace

TEST(Counters, DigitsCentredOnAClearedBoxInTheBackBuffer) {
  TProgram p;
  const TSurface& bb = p.BackBuffer();
  for (const TCounterCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    DrawCounter(c.CentreX, kCounterTop, FullBox(c.Cells), c.Cells);
    DrawCounter(c.CentreX, kCounterTop, c.Value, c.Cells);
    const int left = c.CentreX - 5 * c.Cells;
    // Where no digit stands, the empty cells: 12 wide at a pitch of 10, each later one
    // over the last 2 columns of the one before.
    for (int x = left; x < left + 10 * c.Cells + 2; ++x) {
      auto digit = std::find_if(c.Digits.begin(), c.Digits.end(),
                                [x](const auto& d) { return x >= d.first && x < d.first + 9; });
      for (int dy = 0; dy < 17; ++dy) {
        uint32_t want;
        if (digit != c.Digits.end()) {
          want = TProgram::PicturePixel(DigitStrip(), 10 * digit->second + x - digit->first, dy);
        } else {
          const int k = std::min((x - left) / 10, c.Cells - 1);
          want = TProgram::PicturePixel(TitleBar(), 194 + x - left - 10 * k, 28 + dy);
        }
        ASSERT_EQ(bb.Pixel(x, kCounterTop + dy), want) << "x " << x << " row " << dy;
      }
    }
  }
}

TEST(Counters, TheWindowShowsTheBoxAtOnceThreePixelsRightAndDown) {
  TProgram p;
  const uint32_t marker = 0x00FF00;
  struct TBox {
    uint16_t CentreX;
    uint8_t Cells;
  } boxes[] = {{kLivesX, kLivesCells}, {kScoreX, kScoreCells}, {kTimeX, kTimeCells}};
  for (auto [centreX, cells] : boxes) {
    SCOPED_TRACE(centreX);
    // Something else in the window's title bar, so the copy must be seen to happen.
    TSurface& form = Form1->Surface();
    for (int y = 20; y < 60; ++y)
      for (int x = 120; x < 320; ++x) form.Row(y)[x] = marker;
    DrawCounter(centreX, kCounterTop, 7, cells);
    const int left = centreX - 5 * cells;
    // 10 per cell wide and 20 high, from y 30 of the window.
    EXPECT_TRUE(SameRegion(form, left + 3, 30, p.BackBuffer(), left, kCounterTop, 10 * cells, 20));
    EXPECT_EQ(p.FormPixel(left + 2, 35), marker);
    EXPECT_EQ(p.FormPixel(left + 3 + 10 * cells, 35), marker);
    EXPECT_EQ(p.FormPixel(left + 3, 29), marker);
    EXPECT_EQ(p.FormPixel(left + 3, 50), marker);
  }
}
