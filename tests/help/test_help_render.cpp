// Rendering the help page: segments, colours, the carried text state, the slide-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_page.h"
#include "help/help_text.h"
#include "presentation/play_area.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/help/help_pictures.h"
#include "tests/support/program.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class HelpRender : public ::testing::Test {
 protected:
  TProgram P;
  TSurface Background;  // the page strip of the freshly painted background

  void SetUp() override {
    PaintBackground(mpNone);
    Background = Strip(P.BackBuffer(), 0, 70);
  }

  // Renders the given lines from line 1 (no slide) and returns the back buffer's strip.
  TSurface Render(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      HelpLines[i + 1].Text.Assign(lines[i]);
      HelpLines[i + 1].Height = MeasureHelpLine(lines[i]);
    }
    HelpLineCount = uint16_t(lines.size());
    Game.HelpTopLine = 1;
    RenderHelpPage(hcLineDown);
    TSurface strip = Strip(P.BackBuffer(), 0, 70);
    EXPECT_TRUE(SamePicture(strip, Strip(P.FormSurface(), 3, 73))) << "the window shows the page";
    return strip;
  }
};

TEST_F(HelpRender, EachColourDrawsItsHighlightUpLeftThenItsMainColour) {
  const struct {
    int Index;
    COLORREF Main, Highlight;
  } colours[] = {
      {1, RGB(128, 128, 128), RGB(255, 255, 255)}, {2, RGB(255, 255, 255), RGB(0, 0, 0)},
      {3, RGB(0, 128, 128), RGB(0, 255, 255)},     {4, RGB(128, 128, 0), RGB(255, 255, 0)},
      {5, RGB(0, 128, 0), RGB(0, 255, 0)},         {6, RGB(128, 0, 0), RGB(255, 0, 0)},
  };
  for (const auto& c : colours) {
    const std::string line = "|H030,W800,C" + std::to_string(c.Index) + ",|Wuzzel|";
    EXPECT_TRUE(SamePicture(
        Render({line}),
        ExpectedStrip(Background, {{"Wuzzel", 10, 30, 30, 800, c.Main, true, c.Highlight}})))
        << line;
  }
}

TEST_F(HelpRender, ColourTwoShowsPlainWhiteAndCommasShow) {
  // The black highlight leaves the background as it is: only the white text shows.
  const TSurface shown = Render({"|H020,W800,C2,|Hallo, Welt, 1,2|"});
  EXPECT_TRUE(SamePicture(
      shown, ExpectedStrip(Background, {{"Hallo, Welt, 1,2", 10, 30, 20, 800, kWhite}})));
  EXPECT_FALSE(
      SamePicture(shown, ExpectedStrip(Background, {{"Hallo Welt 12", 10, 30, 20, 800, kWhite}})));
}

TEST_F(HelpRender, SegmentsFollowEachOtherAndLinesGoDownByTheirHeights) {
  const TExpectedText key{">F12<", 0, 30, 15, 800, RGB(128, 0, 0), true, RGB(255, 0, 0)};
  const int after = 10 + ExpectedWidth({"Taste ", 0, 0, 15, 800, 0});
  std::vector<TExpectedText> want = {
      {"Taste ", 10, 30, 15, 800, kWhite},
      {key.Text, after, 30, 15, 800, key.Main, true, key.Highlight},
      {" so", after + ExpectedWidth(key), 30, 15, 800, kWhite},
      // 15 for the first line, 35 for the spacer.
      {"unten", 10, 80, 25, 600, RGB(0, 128, 0), true, RGB(0, 255, 0), true},
  };
  EXPECT_TRUE(SamePicture(Render({"|H015,W800,C2,|Taste |C6,|>F12<|C2,| so|nie", "|H035,|",
                                  "|H025,W600,C5,U,|unten|U,|"}),
                          ExpectedStrip(Background, want)));
}

TEST_F(HelpRender, TextAfterTheLastBarAndLoneSectionsDrawNothing) {
  EXPECT_TRUE(SamePicture(Render({"|H020,W800,C2,|Ab|Cd"}), Render({"|H020,W800,C2,|Ab|"})));
  EXPECT_TRUE(SamePicture(Render({"|H015,C2,W800,| ", "|H050,|", "|H020,W800|"}), Background));
}

TEST_F(HelpRender, TheTextStateCarriesIntoTheNextLineAndEveryRenderStartsAfresh) {
  // A line without codes looks like the end of the line above it.
  const TSurface carried = Render({"|H030,W600,C4,U,|Eins|", "Zwei|"});
  EXPECT_TRUE(SamePicture(carried, Render({"|H030,W600,C4,U,|Eins|", "|H030,W600,C4,|Zwei|"})));
  // The underline toggled on by the first render is on again in the second.
  EXPECT_TRUE(SamePicture(Render({"|H030,W600,C4,U,|Eins|", "Zwei|"}), carried));
  // Before any code: character height 12, weight 100, colour 2.
  EXPECT_TRUE(SamePicture(Render({"klein|"}),
                          ExpectedStrip(Background, {{"klein", 10, 30, 12, 100, kWhite}})));
}

// The slide-in as the window shows it: each distinct picture of the page strip, when it
// appeared, and how far the page had come in (c: its columns showing at the right edge).
struct TFrame {
  uint64_t Time;
  int Columns;
};
struct TSlide {
  std::vector<TFrame> Frames;
  bool BusyThroughout = true;
  TSurface Last;
};

TSlide WatchSlide(TProgram& p, const TSurface& background) {
  TSlide slide;
  bool inside = true;
  std::vector<int> leftmost;  // first column that differs from the background
  std::vector<uint64_t> times;
  TSurface previous;
  for (int ms = 1; ms <= 1600; ++ms)
    p.After(uint64_t(ms), [&] {
      if (!inside) return;
      if (!Game.Busy) slide.BusyThroughout = false;
      TSurface now = Strip(p.FormSurface(), 3, 73);
      if (now.Pixels == previous.Pixels) return;
      int left = 630;
      for (int y = 0; y < 380; ++y)
        for (int x = 0; x < left; ++x)
          if (now.Row(y)[x] != background.Pixel(x, y)) left = x;
      leftmost.push_back(left);
      times.push_back(p.Now());
      previous = std::move(now);
    });
  ScrollHelp(hcShow);
  inside = false;
  slide.Last = Strip(p.FormSurface(), 3, 73);
  // The last frame has the page at x 10; the page's first ink lies the same distance
  // right of its left edge in every frame.
  if (leftmost.empty()) return slide;
  const int ink = leftmost.back() - 10;
  for (size_t i = 0; i < leftmost.size(); ++i)
    slide.Frames.push_back({times[i], 630 - (leftmost[i] - ink)});
  return slide;
}

TEST_F(HelpRender, TheSlideInHas47FramesOfAtLeast26msSlowingDown) {
  LoadHelpText();
  Game.HelpTopLine = 1;
  P.PressKey(VK_DOWN);  // not polled while the page slides in from the menu
  const TSlide slide = WatchSlide(P, Background);
  P.ReleaseKey(VK_DOWN);
  ASSERT_EQ(slide.Frames.size(), 47u);
  const int firstSteps[] = {53, 44, 37, 33, 29};
  int c = 0;
  for (size_t i = 0; i < slide.Frames.size(); ++i) {
    const int step = slide.Frames[i].Columns - c;
    if (i < 5) {
      EXPECT_EQ(step, firstSteps[i]) << "frame " << i + 1;
    }
    EXPECT_GT(step, 0) << "frame " << i + 1;
    if (i > 0) {
      EXPECT_GE(slide.Frames[i].Time - slide.Frames[i - 1].Time, 26u) << "frame " << i + 1;
    }
    c = slide.Frames[i].Columns;
  }
  EXPECT_EQ(c, 620);
  EXPECT_TRUE(SamePicture(slide.Last, Strip(P.BackBuffer(), 0, 70)))
      << "the last frame is the page";
  EXPECT_TRUE(slide.BusyThroughout);
  EXPECT_FALSE(Game.Busy);
  EXPECT_TRUE(Game.HelpShowing);
  EXPECT_EQ(Game.MenuPage, mpNone);
  EXPECT_EQ(Game.HelpTopLine, 1);
}

TEST_F(HelpRender, ReopeningKeepsTheTopLineAndSlidesInAgain) {
  LoadHelpText();
  Game.HelpTopLine = 1;
  ScrollHelp(hcShow);
  ScrollHelp(hcPageDown);
  ScrollHelp(hcPageDown);
  ASSERT_EQ(Game.HelpTopLine, 35);
  EXPECT_FALSE(Game.Busy);
  const TSurface at35 = Strip(P.BackBuffer(), 0, 70);
  // Back to the menu, as the options button does.
  Game.HelpShowing = false;
  Game.MenuPage = mpMain;
  PaintBackground(mpMain);
  PresentPlayArea();
  const uint64_t start = P.Now();
  const TSlide slide = WatchSlide(P, Background);
  EXPECT_EQ(slide.Frames.size(), 47u);
  EXPECT_GE(P.Now() - start, 47u * 26u);
  EXPECT_TRUE(slide.BusyThroughout);
  EXPECT_EQ(Game.HelpTopLine, 35);
  EXPECT_TRUE(SamePicture(Strip(P.BackBuffer(), 0, 70), at35));
  EXPECT_TRUE(SamePicture(slide.Last, at35));
}

}  // namespace
