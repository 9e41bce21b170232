// Where the window opens and how large: the desktop's scale, what fits on the screen,
// and the place on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/seam/window_place.h"

namespace {

// Runs tables of plain values through the functions that choose the window's scale and place, so
// no real screen is needed. A usable GDK_SCALE decides first, then the dpi, and 0 means that
// neither gave a scale. The later tests take a 642 x 460 form, shrink its scale until it fits, and
// then place it. An empty rectangle stands for a screen that is not known, and then nothing is
// shrunk or moved.
TEST(DesktopScale, FromGdkScaleElseFromXftDpi) {
  struct Case {
    const char* gdk;
    // The dpi is divided by 96 and rounded to the nearest whole scale, halves upwards: 143 gives
    // 1, 144 (1.5) gives 2, 239 gives 2 and 240 (2.5) gives 3. The result stops at 4.
    std::string resources;
    int scale;
  } cases[] = {
      {"2", "Xft.dpi:\t96\n", 2},  // GDK_SCALE wins
      {"3", "", 3},
      {"9", "", 4},                 // no more than four
      {"0", "Xft.dpi:\t144\n", 2},  // not a scale: the dpi decides
      {"2x", "", 0},
      {"", "", 0},
      {nullptr, "", 0},
      {nullptr, "Xft.dpi:\t96\n", 1},
      {nullptr, "Xft.dpi:\t143\n", 1},
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 2},
      {nullptr, "Xft.dpi: 192.0\n", 2},
      {nullptr, "Xft.dpi:\t239\n", 2},
      {nullptr, "Xft.dpi:\t240\n", 3},
      {nullptr, "Xft.dpi:\t336", 4},
      {nullptr, "Xft.dpi:\t1000\n", 4},
      {nullptr, "Xft.dpi:\t0\n", 0},
      {nullptr, "Xft.dpi:\tlarge\n", 0},
      {nullptr, "Xft.dpiX:\t200\n", 0},  // another resource
      {nullptr, "*Xft.dpi:\t200\n", 0},  // not this one's name
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopScaleFrom(c.gdk, c.resources), c.scale)
        << "GDK_SCALE " << (c.gdk ? c.gdk : "(unset)") << ", resources \"" << c.resources << "\"";
}

// Both sides must fit, and an exact fit counts: 1284 x 920 takes scale 2. The result never drops
// below 1, even where the form itself is too large.
TEST(FittingScale, TheLargestUpToTheAskedOneThatFits) {
  struct Case {
    int asked;
    TRect screen;
    int scale;
  } cases[] = {
      {2, {0, 0, 1280, 1024}, 1},  // 1284 wide
      {2, {0, 0, 1284, 920}, 2},
      {2, {0, 0, 1920, 1080}, 2},
      {3, {0, 0, 1920, 1080}, 2},  // 1380 high
      {3, {0, 0, 2560, 1600}, 3},
      {4, {0, 0, 3840, 2160}, 4},
      {4, {0, 0, 640, 480}, 1},  // smaller than one: still 1
      {3, {}, 3},                // the screen is not known
  };
  for (const Case& c : cases)
    EXPECT_EQ(FittingScale(c.asked, 642, 460, c.screen), c.scale)
        << c.asked << " on " << c.screen.W << " x " << c.screen.H;
}

// Each axis is handled alone. A window past the far edge is pulled back, 1920 - 642 = 1278, but
// the near edge wins: 1920 - 1926 = -6 becomes 0.
TEST(PlaceOnScreen, MovesAWindowThatStandsOutIntoTheScreen) {
  const TRect screen{0, 0, 1920, 1080};
  struct Case {
    TPoint p;
    int w, h;
    TPoint placed;
  } cases[] = {
      {{520, 304}, 1284, 920, {520, 160}},
      {{780, 456}, 1926, 1380, {0, 0}},  // larger than the screen: its corner shows
      {{-30, -10}, 642, 460, {0, 0}},
      {{1500, 900}, 642, 460, {1278, 620}},
      {{100, 100}, 642, 460, {100, 100}},
  };
  for (const Case& c : cases) {
    TPoint got = PlaceOnScreen(c.p, c.w, c.h, screen);
    EXPECT_EQ(got.X, c.placed.X) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(got.Y, c.placed.Y) << c.p.X << "," << c.p.Y;
  }
  // The limits count from the screen's own corner, so -50 becomes 1920, not 0.
  TPoint on = PlaceOnScreen({-50, 20}, 100, 100, {1920, 0, 1280, 1024});  // a second monitor
  EXPECT_EQ(on.X, 1920);
  EXPECT_EQ(on.Y, 20);
}

// The design's place is multiplied by the scale first, (260, 152) at 3 being (780, 456). If the
// window stands out there, scale 1 moves it just inside, 800 - 642 = 158, while a larger scale
// centres it, (2048 - 1926) / 2 = 61.
TEST(OpeningPlace, TheDesignsPlaceWhereItFitsElseJustInsideOrCentredWhenScaled) {
  struct Case {
    const char* what;
    int scale;
    // Its corner need not be (0, 0): centring at scale 2 below a 40 pixel panel gives 40 + (1040 -
    // 920) / 2 = 100.
    TRect work;
    TPoint placed;
  } cases[] = {
      {"fits", 1, {0, 0, 1920, 1080}, {260, 152}},
      {"screen not known", 3, {}, {780, 456}},
      {"800 x 600", 1, {0, 0, 800, 600}, {158, 140}},
      {"1024 x 600", 1, {0, 0, 1024, 600}, {260, 140}},
      {"a panel on top", 1, {0, 200, 1920, 880}, {260, 200}},
      {"a panel at the bottom of 800 x 600", 1, {0, 0, 800, 560}, {158, 100}},
      {"a second monitor left of the first", 1, {-1280, 0, 1280, 1024}, {-642, 152}},
      {"smaller than the window", 1, {0, 0, 640, 480}, {0, 20}},
      {"scale 2 fits", 2, {0, 0, 2048, 1536}, {520, 304}},
      {"scale 3 centred", 3, {0, 0, 2048, 1536}, {61, 78}},
      {"scale 2 centred on a work area", 2, {0, 40, 1920, 1040}, {318, 100}},
  };
  for (const Case& c : cases) {
    TPoint got = OpeningPlace({260, 152}, 642, 460, c.scale, c.work);
    EXPECT_EQ(got.X, c.placed.X) << c.what;
    EXPECT_EQ(got.Y, c.placed.Y) << c.what;
  }
}

}  // namespace
