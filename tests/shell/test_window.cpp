// The boss key, hiding and restoring, dragging the window by its title bar.
#include <gtest/gtest.h>

#include "presentation/menu_panel.h"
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
  GTEST_SKIP() << "the Windows window takes its sizes from the .exe's own icon "
                  "(test_startup_close.sh under Wine)";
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
    auto alpha = [&](int x, int y) {
      return icon.Argb[size_t(y) * size_t(icon.Width) + size_t(x)] >> 24;
    };
    EXPECT_EQ(alpha(0, 0), 0u);
    EXPECT_EQ(alpha(icon.Width - 1, icon.Height - 1), 0u);
    EXPECT_EQ(alpha(icon.Width / 4, icon.Height / 2), 255u);  // the face left of the mouth
    int soft = 0;
    for (uint32_t px : icon.Argb) soft += (px >> 24) > 0 && (px >> 24) < 255;
    EXPECT_GT(soft, 0) << "no pixel between clear and opaque";
  }
}
// The window manager (an Alt+drag, a snap, a place of its own at the start) moves the
// window: the form stands where the window stands, in program pixels, and hover, clicks
// and the title-bar drag work there; the drag starts from that place, not the old one.
TEST(MovedFromOutside, HoverClicksAndTheDragWorkWhereTheWindowIsNow) {
  struct Case {
    int scale, screenX, screenY, left, top;
  } cases[] = {{1, 700, 400, 700, 400}, {1, -30, 5, -30, 5}, {2, 701, 401, 350, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    TBootOptions o;
    o.Scale = c.scale;
    TProgram p(o);
    p.RunFor(100);
    p.Backend().MoveFromOutside(c.screenX, c.screenY);
    p.RunFor(30);
    EXPECT_EQ(Form1->Left(), c.left);
    EXPECT_EQ(Form1->Top(), c.top);
    EXPECT_EQ(p.Backend().WindowX(), c.screenX);  // nothing moved it back

    const THotspot& stud = Hotspots[4];
    p.MoveCursor(stud.X + 5, stud.Y + 5);
    p.RunFor(30);
    EXPECT_EQ(Game.HoverItem, 4);
    p.ClickItem(4);  // "neues Spiel"
    EXPECT_TRUE(p.RunUntilTrue([] { return Game.Running; }, 10000));

    // The title bar dragged by 40, 20 screen pixels per program pixel.
    p.MoveCursor(100, 10);
    p.RunFor(30);
    p.Backend().MouseDown();
    p.RunFor(30);
    ASSERT_TRUE(Game.Dragging);
    p.MoveCursor(140, 30);
    p.RunFor(30);
    EXPECT_EQ(Form1->Left(), c.left + 40);
    EXPECT_EQ(Form1->Top(), c.top + 20);
    EXPECT_EQ(p.Backend().WindowX(), c.screenX + 40 * c.scale);
    EXPECT_EQ(p.Backend().WindowY(), c.screenY + 20 * c.scale);
    p.Backend().MouseUp();
    p.RunFor(30);
    EXPECT_FALSE(Game.Dragging);
  }
}

// F12 and the hide button after such a move: the window comes back where it was moved to.
TEST(MovedFromOutside, HideAndRestoreKeepThePlace) {
  TProgram p;
  StartPlaying();
  p.Backend().MoveFromOutside(500, 300);
  p.RunFor(30);
  p.HoldKey(VK_F12, 0, 80);
  p.RunFor(200);
  ASSERT_TRUE(Game.Hidden);
  p.HoldKey(VK_F12, 0, 80);
  p.RunFor(200);
  EXPECT_FALSE(Game.Hidden);
  EXPECT_EQ(p.Backend().WindowX(), 500);
  EXPECT_EQ(p.Backend().WindowY(), 300);
  HideWindow(hmMinimise);
  p.Backend().RestoreFromTaskbar();
  p.RunFor(100);
  EXPECT_FALSE(Game.Hidden);
  EXPECT_EQ(Form1->Left(), 500);
  EXPECT_EQ(p.Backend().WindowX(), 500);
}

// F11 in the window: fullscreen on 1920 x 1080 at scale 2, centred; a click on the
// doubled "neues Spiel" starts a game; the title-bar drag moves nothing; F12 hides and
// brings back the fullscreen window; F11 again brings the window back to its place.
TEST(Fullscreen, PlaysCentredAtScale2AndComesBackToTheWindowsPlace) {
  TBootOptions o;
  o.Monitor = {0, 0, 1920, 1080};
  TProgram p(o);
  THeadlessBackend& b = p.Backend();
  p.RunFor(100);
  b.PressFullscreenKey();
  p.RunFor(50);
  ASSERT_EQ(b.WindowW(), 1920);
  ASSERT_EQ(b.WindowH(), 1080);
  EXPECT_EQ(Form1->Left(), 260);
  EXPECT_EQ(Form1->Width(), 642);
  const int mx = 318, my = 80;  // where the form's pixel (0, 0) is
  // The form's frame pixel (2, 100), white, as a 2 x 2 block; black around the form.
  EXPECT_EQ(b.Screen().Pixel(mx + 4, my + 200), 0xFFFFFFu);
  EXPECT_EQ(b.Screen().Pixel(mx + 5, my + 201), 0xFFFFFFu);
  EXPECT_EQ(b.Screen().Pixel(mx - 1, my + 200), 0u);

  auto press = [&](int x, int y) {
    b.SetCursorScreen(mx + 2 * x, my + 2 * y);
    p.RunFor(30);
    b.MouseDown();
    p.RunFor(30);
  };
  const THotspot& stud = Hotspots[4];
  press(stud.X + stud.W / 2, stud.Y + stud.H / 2);  // "neues Spiel"
  b.MouseUp();
  EXPECT_TRUE(p.RunUntilTrue([] { return Game.Running; }, 10000));

  press(100, 10);  // the title bar
  b.SetCursorScreen(mx + 400, my + 300);
  p.RunFor(60);
  b.MouseUp();
  p.RunFor(30);
  EXPECT_EQ(Form1->Left(), 260);
  EXPECT_EQ(Form1->Top(), 152);
  EXPECT_EQ(b.WindowX(), 0);
  EXPECT_EQ(b.WindowY(), 0);

  p.HoldKey(VK_F12, 0, 80);
  p.RunFor(200);
  ASSERT_TRUE(Game.Hidden);
  EXPECT_FALSE(b.Mapped());
  p.HoldKey(VK_F12, 0, 80);
  p.RunFor(200);
  EXPECT_FALSE(Game.Hidden);
  EXPECT_TRUE(b.Mapped());
  EXPECT_EQ(b.WindowH(), 1080);
  EXPECT_EQ(b.Screen().Pixel(mx + 4, (1080 - 928) / 2 + 200), 0xFFFFFFu);  // centred at 464

  b.PressFullscreenKey();
  p.RunFor(50);
  EXPECT_EQ(b.WindowX(), 260);
  EXPECT_EQ(b.WindowY(), 152);
  EXPECT_EQ(b.WindowW(), 642);
  EXPECT_EQ(b.WindowH(), 464);
  EXPECT_EQ(b.Screen().Pixel(2, 100), 0xFFFFFFu);
  // The drag works again.
  p.MoveCursor(100, 10);
  p.RunFor(30);
  b.MouseDown();
  p.RunFor(30);
  p.MoveCursor(130, 20);
  p.RunFor(30);
  b.MouseUp();
  EXPECT_EQ(b.WindowX(), 290);
  EXPECT_EQ(b.WindowY(), 162);
}
