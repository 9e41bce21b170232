// Scrolling the help page with the built-in text: lines that fit, line and page steps,
// where the ends stop, and the keys polled on every tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "help/help_page.h"
#include "help/help_text.h"
#include "menus/menu_pages.h"
#include "presentation/play_area.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/help/help_pictures.h"
#include "tests/support/program.h"

namespace {

class HelpScroll : public ::testing::Test {
 protected:
  TProgram P;  // FormCreate has loaded the built-in text
  TSurface Background;

  void SetUp() override {
    ASSERT_EQ(HelpLineCount, 72);
    PaintBackground(mpNone);
    Background = Strip(P.BackBuffer(), 0, 70);
  }

  // The page rows (0..379) that the text of one line covers on the page from top: the rows
  // that change when only that line's text is taken away. {-1, -1} when none does.
  std::pair<int, int> RowsOfLine(uint16_t top, int line) {
    Game.HelpTopLine = top;
    ScrollHelp(hcShow);
    const TSurface with = Strip(P.BackBuffer(), 0, 70);
    const THelpLine kept = HelpLines[line];
    HelpLines[line].Text.Assign("");  // the height stays
    ScrollHelp(hcShow);
    HelpLines[line] = kept;
    const TSurface without = Strip(P.BackBuffer(), 0, 70);
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < 380; ++y)
      for (int x = 0; x < 630; ++x)
        if (with.Pixel(x, y) != without.Pixel(x, y)) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
          break;
        }
    return rows;
  }
};

TEST_F(HelpScroll, LinesThatFitFromAStartLine) {
  const struct {
    uint16_t Start, Fit;
  } cases[] = {{1, 16}, {17, 18}, {35, 20}, {55, 13}, {59, 13}, {60, 12}, {71, 1}, {72, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(HelpLinesThatFit(c.Start), c.Fit) << "from line " << c.Start;
}

TEST_F(HelpScroll, EachCommandMovesTheTopLine) {
  const struct {
    uint16_t From;
    THelpCommand Command;
    uint16_t To;
  } cases[] = {
      {1, hcPageDown, 17},
      {17, hcPageDown, 35},
      {35, hcPageDown, 55},
      // Page down stops where line down stops: the first line from which the rest fits.
      {55, hcPageDown, 59},
      {59, hcPageDown, 59},
      // Page up goes back by what fits forward from the current top line.
      {35, hcPageUp, 15},
      {17, hcPageUp, 1},
      {59, hcPageUp, 46},
      {10, hcPageUp, 1},
      {1, hcPageUp, 1},
      {1, hcLineDown, 2},
      {58, hcLineDown, 59},
      {59, hcLineDown, 59},
      {1, hcLineUp, 1},
      {2, hcLineUp, 1},
      {59, hcLineUp, 58},
      {35, hcShow, 35},
  };
  for (const auto& c : cases) {
    Game.HelpTopLine = c.From;
    Game.MenuPage = mpMain;
    ScrollHelp(c.Command);
    EXPECT_EQ(Game.HelpTopLine, c.To) << "command " << int(c.Command) << " from line " << c.From;
    EXPECT_EQ(Game.MenuPage, mpNone);
    EXPECT_FALSE(Game.Busy);
    EXPECT_TRUE(Game.HelpShowing);
  }
}

TEST_F(HelpScroll, LineDownStopsWithTheLastLineOnThePage) {
  Game.HelpTopLine = 1;
  for (int i = 0; i < 100; ++i) ScrollHelp(hcLineDown);
  EXPECT_EQ(Game.HelpTopLine, 59);
  EXPECT_EQ(HelpLinesThatFit(59), 13);
  EXPECT_TRUE(SamePicture(Strip(P.FormSurface(), 3, 73), Strip(P.BackBuffer(), 0, 70)));
}

// Where a line's letters lie: from about a cap height above its baseline to the descent
// below it (the letters are 15 to 20 pixels high).
TEST_F(HelpScroll, LinesStandOnTheirBaselines) {
  const struct {
    uint16_t Top;
    int Line, Baseline;
  } cases[] = {
      {1, 1, 30},    // the title, 30 high
      {1, 17, 370},  // the last line of the first page
      {59, 59, 30},
      {59, 72, 368},  // from the last top line the closing line is on the page
  };
  for (const auto& c : cases) {
    const auto [first, last] = RowsOfLine(c.Top, c.Line);
    EXPECT_GE(first, c.Baseline - 24) << "line " << c.Line << " from " << c.Top;
    EXPECT_LE(first, c.Baseline - 8) << "line " << c.Line << " from " << c.Top;
    EXPECT_GE(last, c.Baseline) << "line " << c.Line << " from " << c.Top;
    EXPECT_LE(last, c.Baseline + 7) << "line " << c.Line << " from " << c.Top;
  }
  // Line 18 would stand on 385: it is not on the page.
  EXPECT_EQ(RowsOfLine(1, 18).first, -1);
}

// Renders the page at the four places a reader meets most and, when HELP_PAGE_PNG_DIR is
// set, writes what the window shows there, for looking at.
TEST_F(HelpScroll, PagesAtTheUsualPlacesDifferAndReachTheWindow) {
  const char* dir = std::getenv("HELP_PAGE_PNG_DIR");
  std::vector<TSurface> seen;
  for (uint16_t top : {1, 17, 35, 59}) {
    Game.HelpTopLine = top;
    ScrollHelp(hcShow);
    ASSERT_EQ(Game.HelpTopLine, top);
    const TSurface shown = Strip(P.FormSurface(), 3, 73);
    EXPECT_TRUE(SamePicture(shown, Strip(P.BackBuffer(), 0, 70)));
    for (const TSurface& other : seen) EXPECT_FALSE(SamePicture(shown, other)) << "line " << top;
    seen.push_back(shown);
    if (dir)
      TProgram::SavePng(P.FormSurface(),
                        std::string(dir) + "/help_" + std::to_string(top) + ".png");
  }
}

TEST_F(HelpScroll, HoldingDownScrollsOneLinePerTick) {
  Game.HelpTopLine = 1;
  ScrollHelp(hcShow);
  P.PressKey(VK_DOWN);
  // The first tick that sees the key down scrolls; now is that tick.
  ASSERT_TRUE(P.RunUntilTrue([] { return Game.HelpTopLine == 2; }, 100));
  // Released 12 ms after the fourth tick that follows.
  P.After(4 * 24 + 12, [this] { P.ReleaseKey(VK_DOWN); });
  P.RunFor(300);
  EXPECT_EQ(Game.HelpTopLine, 6);
}

TEST_F(HelpScroll, PageDownAndDownInOneTickScrollAPageAndALine) {
  Game.HelpTopLine = 1;
  ScrollHelp(hcShow);
  P.PressKey(VK_NEXT);
  P.PressKey(VK_DOWN);
  ASSERT_TRUE(P.RunUntilTrue([] { return Game.HelpTopLine != 1; }, 100));
  P.ReleaseKey(VK_NEXT);
  P.ReleaseKey(VK_DOWN);
  P.RunFor(100);
  EXPECT_EQ(Game.HelpTopLine, 18);  // 1 -> 17 by the page, -> 18 by the line
}

TEST_F(HelpScroll, AHeldMouseZoneScrollsOnEveryTick) {
  Game.HelpTopLine = 30;
  ScrollHelp(hcShow);
  Game.HelpScrollHeld = hcLineUp;
  ASSERT_TRUE(P.RunUntilTrue([] { return Game.HelpTopLine == 29; }, 100));
  P.RunFor(24 * 3 + 12);
  EXPECT_EQ(Game.HelpTopLine, 26);
  Game.HelpScrollHeld = 0;
  P.RunFor(100);
  EXPECT_EQ(Game.HelpTopLine, 26);
}

// A notch is three line steps, each stopping where Up and Down stop, and the window shows
// the page from the line it lands on; towards the user scrolls down.
TEST_F(HelpScroll, TheWheelScrollsThreeLinesANotch) {
  const struct {
    uint16_t From;
    int Notches;
    uint16_t To;
  } cases[] = {
      {1, -1, 4}, {10, -2, 16}, {10, 1, 7}, {2, 1, 1}, {57, -1, 59},
      {59, -1, 59}, {30, 100, 1}, {30, -100, 59},
  };
  for (const auto& c : cases) {
    Game.HelpTopLine = c.From;
    ScrollHelp(hcShow);
    P.Backend().TurnWheel(c.Notches);
    P.RunFor(30);
    EXPECT_EQ(Game.HelpTopLine, c.To) << c.Notches << " notches from line " << c.From;
    EXPECT_TRUE(Game.HelpShowing);
    EXPECT_FALSE(Game.Busy);
    const TSurface shown = Strip(P.FormSurface(), 3, 73);
    ScrollHelp(hcShow);  // the page rendered afresh from that line
    EXPECT_TRUE(SamePicture(shown, Strip(P.FormSurface(), 3, 73)))
        << c.Notches << " notches from line " << c.From;
  }
}

TEST_F(HelpScroll, TheWheelDoesNothingOffTheHelpPage) {
  Game.HelpTopLine = 20;
  ShowMainMenu();
  P.RunFor(30);
  const TSurface before = P.FormSurface();
  P.Backend().TurnWheel(-2);
  P.Backend().TurnWheel(1);
  P.RunFor(100);
  EXPECT_EQ(Game.HelpTopLine, 20);
  EXPECT_EQ(Game.MenuPage, mpMain);
  EXPECT_FALSE(Game.HelpShowing);
  EXPECT_TRUE(SamePicture(before, P.FormSurface()));
}

}  // namespace
