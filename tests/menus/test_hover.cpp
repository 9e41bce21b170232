// Hover: the strict hit test, which hotspots light on which screen, and what lights and
// darkens in a single tick.
#include <gtest/gtest.h>

#include "menus/menu_pages.h"
#include "presentation/menu_panel.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/menus/menu_support.h"
#include "tests/support/program.h"

using namespace menu_test;

namespace {
// The back buffer's glow rectangle of a stud, for "nothing was drawn here".
std::vector<uint32_t> StudRect(TProgram& p, int item) {
  const THotspot& h = Hotspots[item];
  std::vector<uint32_t> px;
  for (int dy = 0; dy < 43; ++dy)
    for (int dx = 0; dx < 44; ++dx) px.push_back(p.BackBufferPixel(h.X - 5 + dx, h.Y - 5 + dy));
  return px;
}
}  // namespace

TEST(Hover, BorderLinesHitNothing) {
  TProgram p;
  // clang-format off
  const struct {
    int X, Y, Item;
  } cases[] = {
      // Stud 4 at (198, 152), 32 x 32, on the main page.
      {198, 168, 0}, {199, 168, 4}, {229, 168, 4}, {230, 168, 0},
      {214, 152, 0}, {214, 153, 4}, {214, 183, 4}, {214, 184, 0},
      // The options button at (346, 15), 74 x 33.
      {346, 30, 0}, {347, 30, 1}, {419, 30, 1}, {420, 30, 0},
      {380, 15, 0}, {380, 16, 1}, {380, 47, 1}, {380, 48, 0},
      // The close button at (595, 7), 21 x 21, corner by corner.
      {595, 7, 0}, {596, 8, 3}, {615, 27, 3}, {616, 28, 0},
      // Left of and above the window.
      {-5, 30, 0}, {380, -5, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    HoverAt(p, c.X, c.Y);
    EXPECT_EQ(Game.HoverItem, c.Item) << "cursor at (" << c.X << ", " << c.Y << ")";
  }
}

TEST(Hover, AStudReactsOnTheInner31By31Points) {
  TProgram p;
  const THotspot& h = Hotspots[9];
  int hits = 0;
  for (int y = h.Y - 2; y <= h.Y + h.H + 2; ++y)
    for (int x = h.X - 2; x <= h.X + h.W + 2; ++x) {
      HoverAt(p, x, y);
      if (Game.HoverItem == 9)
        ++hits;
      else
        EXPECT_EQ(Game.HoverItem, 0) << x << ", " << y;
    }
  EXPECT_EQ(hits, 31 * 31);
}

TEST(Hover, StudsLightOnTheMainPageAndDarkenWhenLeft) {
  TProgram p;
  for (int item = 4; item <= 10; ++item) {
    HoverItem(p, item);
    EXPECT_EQ(Game.HoverItem, item);
    EXPECT_TRUE(StudShows(p, item, kLit));
    HoverNowhere(p);
    EXPECT_EQ(Game.HoverItem, 0);
    EXPECT_TRUE(StudShows(p, item, kDark));
  }
}

TEST(Hover, ItemElevenOnTheMainPageIsHoveredButNeverLights) {
  TProgram p;
  HoverItem(p, 11);
  EXPECT_EQ(Game.HoverItem, 11);
  EXPECT_EQ(Game.LastHoverItem, 11);
  EXPECT_TRUE(StudShows(p, 11, kDark));
  HoverNowhere(p);
  EXPECT_TRUE(StudShows(p, 11, kDark));
}

TEST(Hover, TitleButtonsLightAndGoOutAgain) {
  TProgram p;
  for (int item = 1; item <= 3; ++item) {
    HoverItem(p, item);
    EXPECT_TRUE(ButtonShows(p, item, kLit));
    HoverNowhere(p);
    EXPECT_TRUE(ButtonShows(p, item, kDark));
  }
}

TEST(Hover, OneTickSwitchesTheOldOffAndTheNewOn) {
  const struct { int From, To; } cases[] = {{4, 5}, {10, 8}, {2, 3}, {1, 6}, {7, 1}};
  for (const auto& c : cases) {
    TProgram p;
    HoverItem(p, c.From);
    HoverItem(p, c.To);  // exactly one tick
    EXPECT_EQ(Game.HoverItem, c.To);
    auto shows = [&](int item, TStud s) {
      return item <= 3 ? ButtonShows(p, item, s) : StudShows(p, item, s);
    };
    EXPECT_TRUE(shows(c.From, kDark)) << c.From << " -> " << c.To;
    EXPECT_TRUE(shows(c.To, kLit)) << c.From << " -> " << c.To;
  }
}

TEST(Hover, AfterARepaintTheRestingCursorsStudStaysDarkUntilItComesBack) {
  TProgram p;
  HoverItem(p, 6);
  ASSERT_TRUE(StudShows(p, 6, kLit));
  ShowMainMenu();  // wipes the glow; the hover state does not hear of it
  for (int i = 0; i < 5; ++i) OneTick(p);
  EXPECT_EQ(Game.HoverItem, 6);
  EXPECT_TRUE(StudShows(p, 6, kDark));
  HoverNowhere(p);
  HoverItem(p, 6);
  EXPECT_TRUE(StudShows(p, 6, kLit));
}

// Off the menu pages no stud is taken, while the three buttons still light.
TEST(Hover, OffTheMenusStudsStayDarkButtonsLight) {
  const struct {
    const char* Screen;
    int Item;
    bool Static;  // nothing moves on it, so the studs' pixels must stay as they are
  } screens[] = {{"play", 4, false}, {"high scores", 6, true}, {"help", 7, true}};
  for (const auto& s : screens) {
    TProgram p;
    p.ClickItem(s.Item);
    const bool arrived = p.RunUntilTrue(
        [&] { return s.Item == 4   ? Game.Running
                     : s.Item == 7 ? Game.HelpShowing
                                   : true; }, 10000);
    ASSERT_TRUE(arrived) << s.Screen;
    ASSERT_EQ(Game.MenuPage, mpNone) << s.Screen;
    for (int item = 4; item <= 11; ++item) {
      std::vector<uint32_t> before = StudRect(p, item);
      HoverItem(p, item);
      EXPECT_EQ(Game.HoverItem, 0) << s.Screen << ", stud " << item;
      if (s.Static) {
        EXPECT_EQ(StudRect(p, item), before) << s.Screen << ", stud " << item;
      }
    }
    for (int item = 1; item <= 3; ++item) {
      HoverItem(p, item);
      EXPECT_EQ(Game.HoverItem, item) << s.Screen;
      EXPECT_TRUE(ButtonShows(p, item, kLit)) << s.Screen;
    }
    HoverNowhere(p);
    EXPECT_TRUE(ButtonShows(p, 3, kDark)) << s.Screen;
  }
}
