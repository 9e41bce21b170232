// Integer scaling: the coordinate maps of the decorator, the scaled pixels, and the
// whole program played the same at every scale.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/seam/scaled_backend.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

TEST(ScalePixels, EveryPixelOfTheRectangleBecomesABlockAndNothingElseIsWritten) {
  TSurface src(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src.Row(y)[x] = uint32_t(0x10000 * (y + 1) + x + 1);
  const TRect r{1, 1, 3, 2};
  for (int n = 1; n <= 4; ++n) {
    const int pitch = 5 * n + 3;  // rows wider than the picture, as a window surface's may be
    std::vector<uint32_t> dst(size_t(pitch) * size_t(3 * n), 0xDEADBEEF);
    ScalePixels(src, r, n, dst.data(), size_t(pitch));
    for (int y = 0; y < 3 * n; ++y)
      for (int x = 0; x < pitch; ++x) {
        int sx = x / n, sy = y / n;
        bool inside = x < 5 * n && sx >= r.X && sx < r.X + r.W && sy >= r.Y && sy < r.Y + r.H;
        uint32_t want = inside ? src.Pixel(sx, sy) : 0xDEADBEEF;
        ASSERT_EQ(dst[size_t(y) * size_t(pitch) + size_t(x)], want)
            << "scale " << n << " at " << x << "," << y;
      }
  }
}

// A headless backend on a screen of a known size.
struct TScreenBackend : THeadlessBackend {
  TRect Bounds;
  explicit TScreenBackend(TRect screen) : THeadlessBackend(1000, 1), Bounds(screen) {}
  TRect ScreenBounds() override { return Bounds; }
};

TEST(ScaledBackend, MapsPlacesCursorAndMouseEventsThroughOneFixedOffset) {
  auto inner = std::make_unique<TScreenBackend>(TRect{0, 0, 1920, 1080});
  TScreenBackend& b = *inner;
  TScaledBackend s(std::move(inner), 2, true);
  s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
  // At (520, 304) it would stand out of the bottom by 144 pixels: it opened centred,
  // and the form's place is that place in program pixels.
  EXPECT_EQ(s.Scale(), 2);
  EXPECT_EQ(b.WindowX(), 318);
  EXPECT_EQ(b.WindowY(), 80);
  EXPECT_EQ(b.WindowW(), 1284);
  EXPECT_EQ(b.WindowH(), 920);
  TBackendEvent e;
  ASSERT_TRUE(s.PollEvent(e));
  EXPECT_EQ(e.Kind, TBackendEvent::Moved);
  EXPECT_EQ(e.X, 159);
  EXPECT_EQ(e.Y, 40);

  // The cursor on the window's top-left block is the program's (159, 40), on both of
  // the block's pixels; the next block is the next program pixel.
  for (auto [sx, sy, px, py] : std::vector<std::array<int, 4>>{{318, 80, 159, 40},
                                                               {319, 81, 159, 40},
                                                               {320, 80, 160, 40},
                                                               {317, 79, 158, 39},
                                                               {0, 0, 0, 0},
                                                               {1, 1, 0, 0}}) {
    b.SetCursorScreen(sx, sy);
    TPoint c = s.CursorPos();
    EXPECT_EQ(c.X, px) << sx << "," << sy;
    EXPECT_EQ(c.Y, py) << sx << "," << sy;
  }
  // A press in the window is at the program's window pixel of its block.
  while (s.PollEvent(e)) {}  // the first repaint
  b.SetCursorScreen(318 + 201, 80 + 99);
  b.MouseDown();
  ASSERT_TRUE(s.PollEvent(e));
  EXPECT_EQ(e.Kind, TBackendEvent::MouseDown);
  EXPECT_EQ(e.X, 100);
  EXPECT_EQ(e.Y, 49);

  // Moved, collapsed and shown again through the same map.
  s.SetBounds(300, 100, 642, 0);
  EXPECT_FALSE(b.Mapped());
  s.SetBounds(300, 100, 642, 464);
  EXPECT_TRUE(b.Mapped());
  EXPECT_EQ(b.WindowX(), 600);
  EXPECT_EQ(b.WindowY(), 200);
  EXPECT_EQ(b.WindowH(), 928);
}

TEST(ScaledBackend, TakesAnAskedScaleDownToWhatFits) {
  struct Case {
    int asked;
    TRect screen;
    int scale;
  } cases[] = {{3, {0, 0, 1920, 1080}, 2}, {2, {0, 0, 1280, 1024}, 1}, {4, {0, 0, 3840, 2160}, 4}};
  for (const Case& c : cases) {
    auto inner = std::make_unique<TScreenBackend>(c.screen);
    TScreenBackend& b = *inner;
    TScaledBackend s(std::move(inner), c.asked, false);
    s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
    EXPECT_EQ(s.Scale(), c.scale);
    EXPECT_EQ(b.WindowW(), 642 * c.scale);
    EXPECT_LE(b.WindowY() + b.WindowH(), c.screen.H);
    // Presenting a rectangle shows exactly its blocks.
    TSurface form(642, 460);
    for (int y = 0; y < 460; ++y)
      for (int x = 0; x < 642; ++x) form.Row(y)[x] = uint32_t(x * 7919 + y * 104729) & 0xFFFFFFu;
    s.Present(form, {600, 400, 100, 100});  // reaches out of the form: clipped
    const TSurface& shown = b.Screen();
    const int n = c.scale;
    EXPECT_EQ(shown.Pixel(600 * n, 400 * n), form.Pixel(600, 400));
    EXPECT_EQ(shown.Pixel(642 * n - 1, 460 * n - 1), form.Pixel(641, 459));
    EXPECT_EQ(shown.Pixel(600 * n - 1, 400 * n), 0u);  // left of the rectangle: not presented
  }
}

TEST(ScaledBackend, SendsOnlyChangesButAllOfTheFormAfterTheWindowMayHaveLostIt) {
  auto inner = std::make_unique<THeadlessBackend>(1000, 1);
  THeadlessBackend& b = *inner;
  std::vector<TRect> sent;
  b.OnPresent = [&](const TSurface&, const TRect& r) { sent.push_back(r); };
  TScaledBackend s(std::move(inner), 2, false);
  s.OpenWindow("t", TSurface(), 0, 0, 100, 80);
  TSurface form(100, 80);
  const TRect all{0, 0, 100, 80};
  auto present = [&](const TRect& r) {
    sent.clear();
    s.Present(form, r);
    return sent;
  };
  auto is = [](const std::vector<TRect>& got, TRect want) {
    return got.size() == 1 && got[0].X == want.X && got[0].Y == want.Y && got[0].W == want.W &&
           got[0].H == want.H;
  };
  EXPECT_TRUE(is(present(all), {0, 0, 200, 160}));  // the first: all of it
  EXPECT_TRUE(present(all).empty());                // nothing changed
  form.Row(10)[20] = 0xFF;
  form.MarkDirty({20, 10, 1, 1});
  EXPECT_TRUE(is(present(all), {40, 20, 2, 2}));

  // A repaint request, a restore, a new height, a collapse and show: all of it again.
  auto expose = [&] {
    b.RestoreFromTaskbar();  // queues a repaint
    TBackendEvent e;
    while (s.PollEvent(e)) {}
  };
  expose();
  EXPECT_TRUE(is(present(all), {0, 0, 200, 160})) << "after a repaint request";
  EXPECT_TRUE(present(all).empty());
  s.Restore();
  EXPECT_TRUE(is(present(all), {0, 0, 200, 160})) << "after a restore";
  s.SetBounds(0, 0, 100, 0);
  EXPECT_TRUE(present(all).empty()) << "collapsed";
  s.SetBounds(0, 0, 100, 80);
  EXPECT_TRUE(is(present(all), {0, 0, 200, 160})) << "shown again";
  // A part of the form does not make what is shown known again.
  expose();
  EXPECT_TRUE(is(present({0, 0, 10, 10}), {0, 0, 20, 20}));
  EXPECT_TRUE(is(present(all), {0, 0, 200, 160}));
  EXPECT_TRUE(present(all).empty());
}

// --- The whole program: the same input at every scale --------------------------------

struct TCheckpoint {
  std::string Name;
  TPixels Form;
  TSurface Screen;
  int X, Y, W, H;
  bool Running, Hidden, Help, Minimized;
  int HelpTop;
  int HeroCol;
};

// New game, a walk, a drag by the title bar, F12 there and back, minimised and back,
// the help page and a held button on its lower part; the cursor's places are program pixels.
std::vector<TCheckpoint> Play(int scale) {
  TBootOptions o;
  o.Scale = scale;
  TProgram p(o);
  std::vector<TCheckpoint> marks;
  auto mark = [&](const char* name) {
    THeadlessBackend& b = p.Backend();
    marks.push_back({name, p.FormSurface().Pixels, b.Screen(), b.WindowX(), b.WindowY(),
                     b.WindowW(), b.WindowH(), Game.Running, Game.Hidden, Game.HelpShowing,
                     b.Minimized(), int(Game.HelpTopLine), int(Player.Col)});
  };
  auto cursorAt = [&](int x, int y) { p.Backend().SetCursorScreen(scale * x, scale * y); };
  mark("start");
  p.ClickItem(4);  // "neues Spiel"
  p.RunUntilTrue([] { return Game.Running && !Game.Busy; }, 10'000);
  p.RunFor(200);
  mark("new game");
  p.HoldKey(VK_RIGHT, 0, 700);  // the hero starts at the left edge
  p.RunFor(1500);
  mark("walked");

  cursorAt(260 + 100, 152 + 30);  // on the title bar
  p.RunFor(30);
  p.Backend().MouseDown();
  p.RunFor(30);
  cursorAt(260 + 100 - 37, 152 + 30 + 51);
  p.RunFor(60);
  p.Backend().MouseUp();
  p.RunFor(60);
  mark("dragged");

  p.HoldKey(VK_F12, 0, 100);
  p.RunFor(300);
  mark("hidden");
  p.HoldKey(VK_F12, 0, 100);
  p.RunFor(300);
  mark("shown");
  p.ClickItem(2);  // the hide button: minimised
  p.RunFor(300);
  mark("minimised");
  p.Backend().RestoreFromTaskbar();
  p.RunFor(300);
  mark("restored");

  p.ClickItem(1);  // "optionen"
  p.RunFor(500);
  p.ClickItem(7);  // "Anleitung"
  p.RunUntilTrue([] { return Game.HelpShowing && !Game.Busy; }, 10'000);
  p.RunFor(100);
  mark("help");
  p.MoveCursor(320, 400);
  p.RunFor(30);
  p.Backend().MouseDown();
  p.RunFor(24 * 10);
  p.Backend().MouseUp();
  p.RunFor(100);
  mark("help scrolled");
  return marks;
}

// big shows small with every pixel an n x n block; "" or where it does not.
std::string ScaledCopyMismatch(const TSurface& big, const TSurface& small, int n) {
  if (big.Width != small.Width * n || big.Height != small.Height * n)
    return "size " + std::to_string(big.Width) + " x " + std::to_string(big.Height);
  for (int y = 0; y < big.Height; ++y)
    for (int x = 0; x < big.Width; ++x)
      if (big.Pixel(x, y) != small.Pixel(x / n, y / n))
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

TEST(ScaledProgram, PlaysTheSameAtEveryScaleAndShowsEveryPixelAsABlock) {
  const std::vector<TCheckpoint> one = Play(1);
  // The script does what it says at scale 1, so the comparisons below mean something.
  ASSERT_EQ(one.size(), 10u);
  EXPECT_TRUE(one[1].Running);
  EXPECT_GT(one[2].HeroCol, one[1].HeroCol);
  EXPECT_EQ(one[3].X, 260 - 37);
  EXPECT_EQ(one[3].Y, 152 + 51);
  EXPECT_TRUE(one[4].Hidden);
  EXPECT_EQ(one[4].H, 0);
  EXPECT_FALSE(one[5].Hidden);
  EXPECT_TRUE(one[6].Minimized);
  EXPECT_FALSE(one[7].Minimized);
  EXPECT_TRUE(one[8].Help);
  EXPECT_GT(one[9].HelpTop, one[8].HelpTop);

  for (int n : {2, 3}) {
    const std::vector<TCheckpoint> scaled = Play(n);
    ASSERT_EQ(scaled.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
      const TCheckpoint &a = one[i], &b = scaled[i];
      SCOPED_TRACE("scale " + std::to_string(n) + ", " + a.Name);
      EXPECT_TRUE(a.Form == b.Form) << "the program drew something else";
      EXPECT_EQ(b.X, n * a.X);
      EXPECT_EQ(b.Y, n * a.Y);
      EXPECT_EQ(b.W, n * a.W);
      EXPECT_EQ(b.H, n * a.H);
      EXPECT_EQ(b.Running, a.Running);
      EXPECT_EQ(b.Hidden, a.Hidden);
      EXPECT_EQ(b.Minimized, a.Minimized);
      EXPECT_EQ(b.HelpTop, a.HelpTop);
      EXPECT_EQ(b.HeroCol, a.HeroCol);
      if (!a.Hidden && !a.Minimized) {
        EXPECT_EQ(ScaledCopyMismatch(b.Screen, a.Screen, n), "");
      }
    }
  }
}

}  // namespace

TEST(ScaledBackend, AMoveOffTheGridShiftsTheMapSoTheWindowStaysWhereItWasPut) {
  auto inner = std::make_unique<THeadlessBackend>(1000, 1);
  THeadlessBackend& b = *inner;
  TScaledBackend s(std::move(inner), 3, true);
  s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
  TBackendEvent e;
  while (s.PollEvent(e)) {}
  b.MoveFromOutside(1001, -5);
  ASSERT_TRUE(s.PollEvent(e));
  EXPECT_EQ(e.Kind, TBackendEvent::Moved);
  EXPECT_EQ(e.X, 333);  // floor(1001 / 3)
  EXPECT_EQ(e.Y, -2);   // floor(-5 / 3)
  // The program's place turns into the very screen place, and one program pixel on is
  // three screen pixels on.
  s.SetBounds(333, -2, 642, 460);
  EXPECT_EQ(b.WindowX(), 1001);
  EXPECT_EQ(b.WindowY(), -5);
  s.SetBounds(334, -1, 642, 460);
  EXPECT_EQ(b.WindowX(), 1004);
  EXPECT_EQ(b.WindowY(), -2);
  // The cursor keeps its block: the window's top-left screen pixel is its (0, 0).
  b.SetCursorScreen(1004, -2);
  EXPECT_EQ(s.CursorPos().X, 334);
  EXPECT_EQ(s.CursorPos().Y, -1);
  b.SetCursorScreen(1003, -3);
  EXPECT_EQ(s.CursorPos().X, 333);
  EXPECT_EQ(s.CursorPos().Y, -2);
}

// The whole window lies on the work area: the backend opens it there and the form is
// told where it stands, at scale 1 as scaled.
TEST(ScaledBackend, OpensOnTheWorkAreaAndTellsTheFormWhere) {
  for (int scale : {1, 3}) {
    auto inner = std::make_unique<TScreenBackend>(TRect{0, 0, 800, 600});
    TScreenBackend& b = *inner;
    TScaledBackend s(std::move(inner), scale, false);
    s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
    EXPECT_EQ(s.Scale(), 1);  // 3 does not fit
    EXPECT_EQ(b.WindowX(), 158);
    EXPECT_EQ(b.WindowY(), 140);
    TBackendEvent e;
    ASSERT_TRUE(s.PollEvent(e));
    EXPECT_EQ(e.Kind, TBackendEvent::Moved);
    EXPECT_EQ(e.X, 158);
    EXPECT_EQ(e.Y, 140);
    EXPECT_TRUE(b.Errors.empty()) << "not asked for: no notice";
  }
  // Where it fits, nothing is said.
  auto inner = std::make_unique<TScreenBackend>(TRect{0, 0, 1920, 1080});
  TScaledBackend s(std::move(inner), 1, false);
  s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
  TBackendEvent e;
  while (s.PollEvent(e)) EXPECT_NE(e.Kind, TBackendEvent::Moved);
}

TEST(ScaledBackend, AnAskedScaleThatDoesNotFitIsSaidInABoxWhenNotFromATerminal) {
  for (bool box : {false, true}) {
    auto inner = std::make_unique<TScreenBackend>(TRect{0, 0, 1920, 1080});
    TScreenBackend& b = *inner;
    TScaledBackend s(std::move(inner), 4, true);
    s.ScaleNoticeInBox = box;
    s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
    EXPECT_EQ(s.Scale(), 2);
    if (box) {
      ASSERT_EQ(b.Errors.size(), 1u);
      EXPECT_EQ(b.Errors[0], "scale 4 does not fit the 1920 x 1080 screen; using scale 2");
    } else {
      EXPECT_TRUE(b.Errors.empty());
    }
  }
}

// Fullscreen on 1920 x 1080: scale 2, centred on black, the mouse and the cursor in the
// form's pixels; back, the window's place and scale.
TEST(ScaledBackend, FullscreenShowsTheFormCentredAtTheLargestScaleAndComesBack) {
  auto inner = std::make_unique<TScreenBackend>(TRect{0, 0, 1920, 1080});
  TScreenBackend& b = *inner;
  TScaledBackend s(std::move(inner), 1, false);
  s.OpenWindow("t", TSurface(), 260, 152, 642, 460);
  TBackendEvent e;
  while (s.PollEvent(e)) {}
  TSurface form(642, 460);
  for (int y = 0; y < 460; ++y)
    for (int x = 0; x < 642; ++x)
      form.Row(y)[x] = 0x010101u + uint32_t(x * 7919 + y * 104729) % 0xFEFEFEu;
  ASSERT_TRUE(s.SetFullscreen(true));
  EXPECT_TRUE(s.Fullscreen());
  EXPECT_EQ(s.Scale(), 2);
  EXPECT_EQ(b.WindowX(), 0);
  EXPECT_EQ(b.WindowY(), 0);
  EXPECT_EQ(b.WindowW(), 1920);
  EXPECT_EQ(b.WindowH(), 1080);
  ASSERT_TRUE(s.PollEvent(e));
  EXPECT_EQ(e.Kind, TBackendEvent::Expose);
  s.Present(form, {0, 0, 642, 460});
  const TSurface& shown = b.Screen();
  const int mx = (1920 - 1284) / 2, my = (1080 - 920) / 2;  // 318, 80
  for (auto [x, y] : std::vector<std::array<int, 2>>{{0, 0}, {641, 459}, {100, 37}}) {
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(shown.Pixel(mx + 2 * x + k % 2, my + 2 * y + k / 2), form.Pixel(x, y))
          << x << "," << y;
  }
  EXPECT_EQ(shown.Pixel(mx - 1, my), 0u);
  EXPECT_EQ(shown.Pixel(mx, my - 1), 0u);
  EXPECT_EQ(shown.Pixel(mx + 1284, my + 919), 0u);
  EXPECT_EQ(shown.Pixel(1919, 1079), 0u);
  // A part alone: only its blocks change.
  form.Row(10)[20] = 0xABCDEFu;
  s.Present(form, {20, 10, 1, 1});
  EXPECT_EQ(shown.Pixel(mx + 41, my + 21), 0xABCDEFu);
  // The cursor and a press on the form's pixel (100, 49), relative to its place.
  b.SetCursorScreen(mx + 201, my + 99);
  EXPECT_EQ(s.CursorPos().X, 260 + 100);
  EXPECT_EQ(s.CursorPos().Y, 152 + 49);
  b.MouseDown();
  ASSERT_TRUE(s.PollEvent(e));
  EXPECT_EQ(e.Kind, TBackendEvent::MouseDown);
  EXPECT_EQ(e.X, 100);
  EXPECT_EQ(e.Y, 49);
  // A late move report is no move while fullscreen.
  b.MoveFromOutside(0, 0);
  EXPECT_FALSE(s.PollEvent(e) && e.Kind == TBackendEvent::Moved);
  // Collapsed and shown again 464 high: still centred, at the same scale.
  s.SetBounds(260, 152, 642, 0);
  EXPECT_FALSE(b.Mapped());
  s.SetBounds(260, 152, 642, 464);
  EXPECT_TRUE(b.Mapped());
  EXPECT_EQ(b.WindowH(), 1080);
  b.SetCursorScreen(mx, (1080 - 928) / 2);
  EXPECT_EQ(s.CursorPos().Y, 152);

  ASSERT_TRUE(s.SetFullscreen(false));
  EXPECT_FALSE(s.Fullscreen());
  EXPECT_EQ(s.Scale(), 1);
  EXPECT_EQ(b.WindowX(), 260);
  EXPECT_EQ(b.WindowY(), 152);
  EXPECT_EQ(b.WindowW(), 642);
  EXPECT_EQ(b.WindowH(), 464);
  b.SetCursorScreen(300, 200);
  EXPECT_EQ(s.CursorPos().X, 300);
  // A monitor where only scale 1 fits: the form centred all the same.
  auto small = std::make_unique<TScreenBackend>(TRect{0, 0, 1024, 768});
  TScreenBackend& sb = *small;
  TScaledBackend one(std::move(small), 1, false);
  one.OpenWindow("t", TSurface(), 260, 152, 642, 460);
  ASSERT_TRUE(one.SetFullscreen(true));
  EXPECT_EQ(one.Scale(), 1);
  one.Present(form, {0, 0, 642, 460});
  EXPECT_EQ(sb.Screen().Pixel((1024 - 642) / 2, (768 - 460) / 2), form.Pixel(0, 0));
  EXPECT_EQ(sb.Screen().Pixel(0, 0), 0u);
  // No monitor known: no fullscreen.
  TScaledBackend none(std::make_unique<THeadlessBackend>(1000, 1), 1, false);
  none.OpenWindow("t", TSurface(), 260, 152, 642, 460);
  EXPECT_FALSE(none.SetFullscreen(true));
  EXPECT_FALSE(none.Fullscreen());
}
