// The commands behind the hotspots: every stud of both pages, the title-bar buttons, the
// drag and help-scroll zones of a press, and when a press is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "help/help_page.h"
#include "menus/menu_pages.h"
#include "presentation/menu_panel.h"
#include "presentation/sound_effects.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/sounds.h"
#include "tests/menus/menu_support.h"
#include "tests/support/program.h"

using namespace menu_test;

namespace {
// Each test builds its own TProgram, plays presses into it and then reads the globals Game, Form1
// and Application, the backend and the list of requested sounds. The two page tests are tables
// whose rows go through ExpectCommand: press an item, wait for the row's predicate, compare the
// first sounds. The other tests script their presses, because they depend on state left by earlier
// ones or on timing. A stud acts only as the hover item set by a timer tick, so the order of
// cursor move, tick and button press matters.
struct TCommandCase {
  int Item;
  std::vector<int> FirstSounds;  // what the press requests first; empty: nothing
  const char* Reaches;
  std::function<bool()> Arrived;
};

// MenuPage is mpNone during play, on the help page and on the high-score table alike. The two
// flags rule out the first two, which leaves OnScreen(mpNone) to mean the table.
bool OnScreen(TMenuPage page) {
  return Game.MenuPage == page && !Game.Running && !Game.HelpShowing;
}

// The page that owns the item must already be open. Clearing the sounds first keeps the clicks
// that led there out of the comparison.
void ExpectCommand(TProgram& p, const TCommandCase& c, const char* page) {
  p.ClearSounds();
  p.ClickItem(c.Item);
  // The predicate is asked once more when the run reports false, so a state that holds as the run
  // stops still counts.
  EXPECT_TRUE(p.RunUntilTrue(c.Arrived, 10000) || c.Arrived())
      << page << " item " << c.Item << " reaches " << c.Reaches;
  std::vector<int> sounds = p.SoundsPlayed();
  // Only the start of the list is compared: one expected sound against three recorded ones trims
  // the list to one. With fewer sounds than expected nothing is trimmed and the comparison fails.
  if (sounds.size() > c.FirstSounds.size()) sounds.resize(c.FirstSounds.size());
  EXPECT_EQ(sounds, c.FirstSounds) << page << " item " << c.Item;
}
}  // namespace

// The predicates of items 5 and 11 already hold before the press, so these rows check that the
// page stays and no sound is requested.
TEST(Commands, EveryItemOfTheMainPage) {
  // clang-format off
  const TCommandCase cases[] = {
      {4, {sndXtra}, "a new game", [] { return Game.Running && Game.MenuPage == mpNone && Game.Lives == 3; }},
      {5, {}, "nothing without a paused game", [] { return OnScreen(mpMain); }},
      {6, {sndSchalter1}, "the high-score table", [] { return OnScreen(mpNone); }},
      {7, {sndReco}, "the help page", [] { return Game.HelpShowing && Game.MenuPage == mpNone; }},
      {8, {sndSchalter1}, "the settings page", [] { return OnScreen(mpSettings); }},
      {9, {sndReco}, "the collapsed window", [] { return Game.Hidden && Form1->Height() == 0; }},
      {10, {}, "the end of the program", [] { return Application.Terminated(); }},
      {11, {}, "nothing", [] { return OnScreen(mpMain) && !Application.Terminated(); }},
  };
  // clang-format on
  for (const auto& c : cases) {
    TProgram p;
    ExpectCommand(p, c, "main page");
    // ExpectCommand trims the list to length zero for such a row and would accept any sound, so
    // silence needs its own check.
    if (c.FirstSounds.empty()) {
      EXPECT_TRUE(p.SoundsPlayed().empty()) << "main page item " << c.Item;
    }
  }
}

// Items 4 to 7 set the difficulty to the item number minus 3. A new program starts at 2, so for
// item 5 it is the sound that shows the press was taken.
TEST(Commands, EveryItemOfTheSettingsPage) {
  // clang-format off
  const TCommandCase cases[] = {
      {4, {sndSchalter2}, "Training", [] { return Game.Difficulty == 1 && OnScreen(mpSettings); }},
      {5, {sndSchalter2}, "leicht", [] { return Game.Difficulty == 2 && OnScreen(mpSettings); }},
      {6, {sndSchalter2}, "schwer", [] { return Game.Difficulty == 3 && OnScreen(mpSettings); }},
      {7, {sndSchalter2}, "extrem", [] { return Game.Difficulty == 4 && OnScreen(mpSettings); }},
      {8, {sndSchalter2}, "sound off", [] { return !Game.SoundOn && OnScreen(mpSettings); }},
      {9, {sndSchalter1}, "the main page", [] { return OnScreen(mpMain); }},
      {10, {sndReco}, "the collapsed window", [] { return Game.Hidden && Form1->Height() == 0; }},
      {11, {}, "the end of the program", [] { return Application.Terminated(); }},
  };
  // clang-format on
  for (const auto& c : cases) {
    TProgram p;
    p.ClickItem(8);
    ASSERT_EQ(Game.MenuPage, mpSettings);
    ExpectCommand(p, c, "settings page");
    if (c.FirstSounds.empty()) {
      EXPECT_TRUE(p.SoundsPlayed().empty()) << "settings page item " << c.Item;
    }
  }
}

TEST(Commands, AnyMouseButtonActsLikeTheLeftOne) {
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
    TProgram p;
    p.ClickItem(8, b);
    EXPECT_EQ(Game.MenuPage, mpSettings) << b;
    p.ClickItem(9, b);
    EXPECT_EQ(Game.MenuPage, mpMain) << b;
    p.ClickItem(2, b);
    EXPECT_TRUE(p.Backend().Minimized()) << b;
    // The whole list is compared here, one sound per press in order, so a doubled click would
    // fail.
    EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndSchalter1, sndSchalter1, sndReco})) << b;
  }
}

TEST(Commands, SoundOffSilencesEveryCommand) {
  TProgram p;
  // Set directly, because switching off through the sound stud would itself request sndSchalter2.
  Game.SoundOn = false;
  p.ClickItem(6);
  p.ClickItem(1);
  p.ClickItem(8);
  p.ClickItem(6);
  // Item 6 opened the table from the main page, but on the settings page it chooses difficulty 3.
  // As the start value is 2, this proves the presses were acted on and not merely silent.
  EXPECT_EQ(Game.Difficulty, 3);
  EXPECT_TRUE(p.SoundsPlayed().empty());
}

TEST(Commands, OptionsButtonOpensTheMainPageFromAnyScreen) {
  TProgram p;
  p.ClickItem(6);
  ASSERT_EQ(Game.MenuPage, mpNone);
  p.ClearSounds();
  p.ClickItem(1);
  EXPECT_EQ(Game.MenuPage, mpMain);
  EXPECT_EQ(p.SoundsPlayed(), std::vector<int>{sndSchalter2});
  EXPECT_FALSE(Game.CanContinue);  // nothing was running
}

TEST(Commands, APausedGameResumesAtTheDifficultyChosenMeanwhile) {
  TProgram p;
  p.ClickItem(4);
  // The options button is refused during the reveal, so the game must be running before it can be
  // paused.
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Running; }, 10000));
  p.ClickItem(1);  // "optionen" pauses it
  EXPECT_TRUE(Game.CanContinue);
  EXPECT_FALSE(Game.Running);
  EXPECT_EQ(Game.MenuPage, mpMain);
  p.ClickItem(8);
  p.ClickItem(7);  // "extrem"
  p.ClickItem(9);  // "zurück"
  ASSERT_EQ(Game.MenuPage, mpMain);
  EXPECT_TRUE(Game.CanContinue);  // visiting the settings keeps the game resumable
  p.ClearSounds();
  p.ClickItem(5);  // "weiterspielen"
  EXPECT_TRUE(Game.Running);
  EXPECT_FALSE(Game.CanContinue);
  EXPECT_EQ(Game.MenuPage, mpNone);
  EXPECT_EQ(Game.Difficulty, 4);
  ASSERT_FALSE(p.SoundsPlayed().empty());
  EXPECT_EQ(p.SoundsPlayed()[0], sndReco);
}

// During the three long sequences the options button is refused; the hide and close
// buttons still act, and the sequence runs to its end before the program closes.
TEST(Commands, OptionsButtonIsRefusedWhileASequenceRuns) {
  // clang-format off
  const struct {
    // Prepare brings the program to the point just before the sequence, and Trigger starts it once
    // the presses are queued.
    const char* Sequence;
    std::function<void(TProgram&)> Prepare, Trigger;
  } cases[] = {
      {"the reveal of a round", [](TProgram&) {}, [](TProgram& p) { p.ClickItem(4); }},
      {"the end of a round",
       [](TProgram& p) {
         p.ClickItem(4);
         ASSERT_TRUE(p.RunUntilTrue([] { return Game.Running; }, 10000));
       },
       [](TProgram& p) {
         Game.PillsLeft = 0;  // the next game step finds the round cleared
         p.RunFor(1000);
       }},
      {"the slide-in of the help page", [](TProgram&) {}, [](TProgram& p) { p.ClickItem(7); }},
  };
  // clang-format on
  struct TSeen {
    // A callback that never fires leaves Busy false, which the ASSERT on both snapshots then
    // catches.
    bool Busy = false;
    TMenuPage Page = mpMain;
    size_t Sounds = 0;
    bool Minimized = false;
  };
  for (const auto& c : cases) {
    TProgram p;
    c.Prepare(p);
    TSeen beforeOptions, afterOptions, afterHide, beforeClose;
    auto seen = [&p] {
      return TSeen{Game.Busy, Game.MenuPage, p.SoundsPlayed().size(), p.Backend().Minimized()};
    };
    // Each press: the cursor goes to the button, a tick makes it the hover item, then
    // the button goes down and up.
    auto press = [&](int item, uint64_t at, TSeen* before, TSeen* after) {
      const THotspot& h = Hotspots[item];
      // The callbacks run after press has returned, so they copy h and the snapshot pointers. The
      // snapshots themselves live in the loop body, which outlasts the run.
      p.After(at, [&p, h] { p.MoveCursor(h.X + h.W / 2, h.Y + h.H / 2); });
      p.After(at + 30, [&, before] {
        if (before) *before = seen();
        p.Backend().MouseDown();
      });
      p.After(at + 40, [&, after] {
        p.Backend().MouseUp();
        if (after) *after = seen();
      });
    };
    // Times count from the queueing: this press moves the cursor at 150, goes down at 180 and up
    // at 190. The window hidden by the second press is restored at 330, ahead of the close press.
    press(1, 150, &beforeOptions, &afterOptions);
    press(2, 250, nullptr, &afterHide);
    p.After(330, [&p] { p.Backend().RestoreFromTaskbar(); });
    press(3, 350, &beforeClose, nullptr);
    c.Trigger(p);
    p.RunFor(100);

    ASSERT_TRUE(beforeOptions.Busy && beforeClose.Busy)
        << c.Sequence << ": the presses came too late";
    EXPECT_TRUE(afterOptions.Busy) << c.Sequence;
    EXPECT_EQ(afterOptions.Page, beforeOptions.Page) << c.Sequence << ": no menu";
    EXPECT_EQ(afterOptions.Sounds, beforeOptions.Sounds) << c.Sequence << ": no click";
    EXPECT_TRUE(afterHide.Minimized) << c.Sequence;
    EXPECT_TRUE(Application.Terminated()) << c.Sequence;
    EXPECT_FALSE(Game.Busy) << c.Sequence << " ran to its end";
    EXPECT_FALSE(Game.CanContinue) << c.Sequence;
  }
}

TEST(Commands, APressNearTheTopOfTheOptionsButtonOpensTheMenuAndDrags) {
  TProgram p;
  p.ClickItem(6);
  HoverAt(p, 380, 17);  // back buffer (377, 14): inside the button and the drag strip
  ASSERT_EQ(Game.HoverItem, 1);
  p.Backend().MouseDown();
  p.RunFor(30);
  EXPECT_TRUE(Game.Dragging);
  EXPECT_EQ(Game.MenuPage, mpMain);
  p.Backend().MouseUp();
  p.RunFor(30);
  EXPECT_FALSE(Game.Dragging);
  EXPECT_EQ(p.Backend().WindowX(), 260);
  EXPECT_EQ(p.Backend().WindowY(), 152);
}

TEST(Commands, DragZonesOfThePress) {
  const struct {
    // The points straddle the zone edges: at X 345 a press drags down to Y 59, at X 347 and 559
    // down to Y 16, and X 346 and 560 do not drag even at Y 5.
    int X, Y;  // back buffer
    bool Drags;
  } cases[] = {{10, 10, true},  {345, 59, true}, {345, 60, false},
               {346, 5, false}, {347, 16, true}, {347, 17, false},
               {559, 16, true}, {560, 5, false}, {200, 200, false}};
  for (const auto& c : cases) {
    TProgram p;
    // Window points lie 3 further right and down than back buffer points, so (10, 10) is pressed
    // at (13, 13).
    p.Backend().SetCursorWindow(c.X + 3, c.Y + 3);
    p.Backend().MouseDown();
    p.RunFor(1);
    EXPECT_EQ(Game.Dragging, c.Drags) << c.X << ", " << c.Y;
    p.Backend().MouseUp();
    p.RunFor(1);
    EXPECT_FALSE(Game.Dragging);
  }
}

TEST(Commands, AStudActsOnlyOnceATickHasMadeItTheHoverItem) {
  TProgram p;
  HoverNowhere(p);
  const THotspot& h = Hotspots[8];
  p.MoveCursor(h.X + 16, h.Y + 16);
  p.Backend().MouseDown();  // before any tick has seen the cursor there
  p.RunFor(1);
  p.Backend().MouseUp();
  p.RunFor(1);
  EXPECT_EQ(Game.MenuPage, mpMain);
  EXPECT_TRUE(p.SoundsPlayed().empty());
  // The cursor has not moved since the ignored press; the tick alone makes the next one count.
  OneTick(p);
  ASSERT_EQ(Game.HoverItem, 8);
  p.Backend().MouseDown();
  p.RunFor(1);
  EXPECT_EQ(Game.MenuPage, mpSettings);
}

TEST(Commands, HelpPagePressZonesAndRelease) {
  TProgram p;
  p.ClickItem(7);
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.HelpShowing; }, 10000));
  OneTick(p);
  const struct {
    int Y;  // back buffer
    uint8_t Held;
  } cases[] = {{60, 0},  {61, hcLineUp},    {239, hcLineUp},  {240, 0},
               {290, 0}, {291, hcLineDown}, {440, hcLineDown}};
  // One program serves all rows, since each release must bring HelpScrollHeld back to 0 before the
  // next press.
  for (const auto& c : cases) {
    p.Backend().SetCursorWindow(103, c.Y + 3);
    p.Backend().MouseDown();
    p.RunFor(1);
    EXPECT_EQ(Game.HelpScrollHeld, c.Held) << "press at Y " << c.Y;
    p.Backend().SetCursorWindow(600, 20);  // the release may come anywhere
    p.Backend().MouseUp();
    p.RunFor(1);
    EXPECT_EQ(Game.HelpScrollHeld, 0) << "release after Y " << c.Y;
  }
}

TEST(Commands, NoHelpScrollingOffTheHelpPage) {
  TProgram p;
  // This is back buffer (100, 100), inside the line-up zone of the help page, but the main page is
  // showing.
  p.Backend().SetCursorWindow(103, 103);
  p.Backend().MouseDown();
  p.RunFor(1);
  EXPECT_EQ(Game.HelpScrollHeld, 0);
}
