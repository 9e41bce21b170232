// Start-up: the first screen, the frame, the title bar and the background.
#include <gtest/gtest.h>

#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {
uint32_t Tile(int x, int y) { return TProgram::PicturePixel(BackgroundTile(), x % 64, y % 64); }
}  // namespace

TEST(Startup, StateStartValues) {
  TProgram p;
  EXPECT_EQ(Game.Difficulty, 2);
  EXPECT_TRUE(Game.SoundOn);
  EXPECT_EQ(Game.MenuPage, mpMain);
  EXPECT_EQ(Game.HelpTopLine, 1);
  EXPECT_FALSE(Game.Running);
  EXPECT_FALSE(Game.Busy);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  // The counters show 3, 0 and 120 while the state still holds zeros.
  EXPECT_EQ(Game.Lives, 0);
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.TimeLeft, 0);
  EXPECT_EQ(Form1->Width(), 642);
  EXPECT_EQ(Form1->Height(), 460);
  EXPECT_EQ(Form1->Left(), 260);
  EXPECT_EQ(Form1->Top(), 152);
  EXPECT_EQ(Form1->Caption, "mr. Wuzzel");
}

TEST(Startup, CountersShowThreeZeroAndHundredTwenty) {
  TProgram p;
  struct Digit {
    int x, d;
  } digits[] = {{143, 3}, {207, 0}, {259, 1}, {269, 2}, {279, 0}};
  for (auto [x, d] : digits)
    for (int dy = 0; dy < 17; ++dy)
      for (int dx = 0; dx < 9; ++dx)
        ASSERT_EQ(p.BackBufferPixel(x + dx, 27 + dy), TProgram::PicturePixel(DigitStrip(), 10 * d + dx, dy))
            << "digit " << d << " at x " << x;
}

TEST(Startup, FrameWhiteTopLeftGreyBottomRight) {
  TProgram p;
  const uint32_t white = 0xFFFFFF, grey = 0x808080;
  for (int x = 3; x < 640; ++x) {
    ASSERT_EQ(p.FormPixel(x, 2), white) << x;
    ASSERT_EQ(p.FormPixel(x, 458), grey) << x;
  }
  for (int y = 3; y < 458; ++y) {
    ASSERT_EQ(p.FormPixel(2, y), white) << y;
    ASSERT_EQ(p.FormPixel(640, y), grey) << y;
  }
  EXPECT_EQ(p.FormPixel(2, 458), grey);  // the bottom line starts at x 1
  EXPECT_EQ(p.FormPixel(1, 458), grey);
  EXPECT_EQ(p.FormPixel(0, 0), 0u);
  EXPECT_EQ(p.FormPixel(641, 459), 0u);
  // And the window shows what the program drew.
  EXPECT_EQ(p.Backend().Screen().Pixel(2, 100), white);
}

TEST(Startup, TitleBarBlackStripAndBackground) {
  TProgram p;
  // Only the first 637 columns of the 640-wide title bar appear, at the window's (3, 3).
  for (int x = 0; x < 637; x += 7)
    for (int y = 0; y < 60; y += 5)
      if (x < 143 || x > 290 || y < 27 || y > 46) {  // the counters are drawn over their boxes
        ASSERT_EQ(p.BackBufferPixel(x, y), TProgram::PicturePixel(TitleBar(), x, y)) << x << "," << y;
      }
  EXPECT_EQ(p.FormPixel(3 + 636, 3 + 30), TProgram::PicturePixel(TitleBar(), 636, 30));
  // Rows 60..64 stay black.
  for (int y = 60; y < 65; ++y)
    for (int x = 0; x < 637; ++x) ASSERT_EQ(p.BackBufferPixel(x, y), 0u) << x << "," << y;
  // Tiles from (0, 65); the top band ANDs tile rows 0..20 onto rows 63..83, so row 65 is
  // tile row 0 AND tile row 2.
  for (int x = 100; x < 150; ++x) ASSERT_EQ(p.BackBufferPixel(x, 65), Tile(x, 0) & Tile(x, 2)) << x;
  // Away from the bands and the panel the plain tiles show, continuing under the panel's
  // place (the panel itself is copied whole at (160, 98)); left of and below the item texts.
  for (int y = 90; y < 430; y += 3)
    for (int x = 30; x < 150; x += 3)
      if (x < 40 || y > 330) {
        ASSERT_EQ(p.BackBufferPixel(x, y), Tile(x, y - 65)) << x << "," << y;
      }
  for (int y = 0; y < 300; y += 4)
    for (int x = 0; x < 300; x += 4)
      if (y < 20 || y > 280) {  // above and below the studs, clear of any item text
        ASSERT_EQ(p.BackBufferPixel(160 + x, 98 + y), TProgram::PicturePixel(MenuPanel(), x, y));
      }
}
