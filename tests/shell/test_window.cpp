// The boss key, hiding and restoring, dragging the window by its title bar.
#include <gtest/gtest.h>

#include "shell/window_handling.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {
void StartPlaying() {
  Game.Difficulty = 2;
  Game.Level = 1;
  Game.Lives = 3;
  Game.SpeedBase = 2;
  Game.TimeLeft = 100;
  Game.PillsLeft = 1;
  Game.MenuPage = mpNone;
  Game.Running = true;
}
}  // namespace

TEST(BossKey, OnePressCollapsesTheNextBringsItBack464High) {
  TProgram p;
  StartPlaying();
  p.HoldKey(VK_F12, 100, 180);
  p.RunFor(400);
  EXPECT_TRUE(Game.Hidden);
  EXPECT_EQ(Form1->Height(), 0);
  EXPECT_FALSE(p.Backend().Mapped());
  EXPECT_EQ(p.Backend().WindowX(), 260);  // it keeps its place
  uint32_t step = Game.LastGameStep;
  p.RunFor(1000);
  EXPECT_EQ(Game.LastGameStep, step);  // the game stands still

  p.HoldKey(VK_F12, 100, 180);
  p.RunFor(400);
  EXPECT_FALSE(Game.Hidden);
  EXPECT_EQ(Form1->Height(), 464);
  EXPECT_TRUE(p.Backend().Mapped());
  EXPECT_NE(Game.LastGameStep, step);  // play goes on
  // The repaint draws the frame for the new height: its bottom line now at y 462.
  EXPECT_EQ(p.FormPixel(100, 462), 0x808080u);
  EXPECT_EQ(p.FormPixel(640, 460), 0x808080u);
  EXPECT_EQ(p.Backend().Screen().Height, 464);
}

TEST(BossKey, HoldingF12HidesOnceAndBlocksUntilRelease) {
  TProgram p;
  StartPlaying();
  p.HoldKey(VK_F12, 50, 3050);
  uint64_t pressed = p.Now() + 50;
  p.RunFor(100);
  // The wait for the release blocked the thread: no tick ran until F12 came up.
  EXPECT_GE(p.Now(), pressed + 3000);
  EXPECT_TRUE(Game.Hidden);
  p.RunFor(1000);
  EXPECT_TRUE(Game.Hidden);  // and it did not come back by itself
  EXPECT_EQ(Form1->Height(), 0);
}

TEST(BossKey, ActsWhileAnotherWindowHasTheFocus) {
  TProgram p;
  p.Backend().SetFocus(false);
  p.HoldKey(VK_F12, 0, 100);
  p.RunFor(300);
  EXPECT_TRUE(Game.Hidden);
}

TEST(HideButton, MinimisesPausesAndResumesFromTheTaskBar) {
  TProgram p;
  StartPlaying();
  p.RunFor(100);
  HideWindow(hmMinimise);
  EXPECT_TRUE(Game.Hidden);
  EXPECT_TRUE(p.Backend().Minimized());
  EXPECT_EQ(Form1->WindowState(), wsMinimized);
  uint32_t step = Game.LastGameStep;
  p.RunFor(1000);
  EXPECT_EQ(Game.LastGameStep, step);

  p.Backend().RestoreFromTaskbar();
  p.RunFor(100);
  EXPECT_FALSE(Game.Hidden);  // the repaint cleared it
  EXPECT_EQ(Form1->WindowState(), wsNormal);
  EXPECT_EQ(Form1->Height(), 460);
  EXPECT_NE(Game.LastGameStep, step);
}

TEST(HideButton, F12WhileMinimisedRestoresAt464) {
  TProgram p;
  HideWindow(hmMinimise);
  p.HoldKey(VK_F12, 50, 100);
  p.RunFor(300);
  EXPECT_FALSE(Game.Hidden);
  EXPECT_EQ(Form1->WindowState(), wsNormal);
  EXPECT_FALSE(p.Backend().Minimized());
  EXPECT_EQ(Form1->Height(), 464);
}

TEST(Drag, KeepsTheOffsetBetweenCursorAndWindowAlsoOffScreen) {
  struct Case {
    int left, top;
  } starts[] = {{260, 152}, {-120, -40}};
  for (auto [left, top] : starts) {
    TProgram p;
    Form1->SetLeft(left);
    Form1->SetTop(top);
    p.Backend().SetCursorScreen(left + 50, top + 20);
    BeginDrag();
    p.Backend().SetCursorScreen(left - 200, top - 100);
    p.RunFor(30);
    EXPECT_EQ(Form1->Left(), left - 250);
    EXPECT_EQ(Form1->Top(), top - 120);
    EXPECT_EQ(p.Backend().WindowX(), left - 250);
    Game.Dragging = false;
    p.Backend().SetCursorScreen(0, 0);
    p.RunFor(30);
    EXPECT_EQ(Form1->Left(), left - 250);  // released: it stays
  }
}

// The window gets the face drawn at every size a desktop shows, with its alpha: clear
// corners, an opaque middle and soft edges (not one picture where black is the hole).
TEST(WindowIcon, TheFaceAtSixSizesWithItsAlpha) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows window takes its sizes from the .exe's own icon (test_wine_start.sh)";
#endif
  TProgram p;
  const std::vector<TIconPicture>& icons = p.Backend().IconSizes;
  ASSERT_EQ(icons.size(), 6u);
  const int sizes[] = {16, 32, 48, 64, 128, 256};
  for (size_t i = 0; i < icons.size(); ++i) {
    const TIconPicture& icon = icons[i];
    SCOPED_TRACE(sizes[i]);
    ASSERT_EQ(icon.Width, sizes[i]);
    ASSERT_EQ(icon.Height, sizes[i]);
    ASSERT_EQ(icon.Argb.size(), size_t(sizes[i]) * size_t(sizes[i]));
    auto alpha = [&](int x, int y) { return icon.Argb[size_t(y) * size_t(icon.Width) + size_t(x)] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u);
    EXPECT_EQ(alpha(icon.Width - 1, icon.Height - 1), 0u);
    EXPECT_EQ(alpha(icon.Width / 4, icon.Height / 2), 255u);  // the face left of the mouth
    int soft = 0;
    for (uint32_t px : icon.Argb) soft += (px >> 24) > 0 && (px >> 24) < 255;
    EXPECT_GT(soft, 0) << "no pixel between clear and opaque";
  }
}
