// The pause key: Escape or P during play does what the options button does then, and
// nothing anywhere else; it comes from the window's key presses, never from a poll.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/commands.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"
#include "state/sounds.h"
#include "tests/support/program.h"

namespace {

void StartPlay(TProgram& p) {
  p.ClickItem(4);  // "neues Spiel"
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Running && !Game.Busy; }, 10000));
}

void Press(TProgram& p, int vk) {
  p.PressKey(vk);
  p.RunFor(60);
  p.ReleaseKey(vk);
  p.RunFor(60);
}

// What a pause changes and what play moves.
struct TSeen {
  bool Running, CanContinue, HelpShowing;
  uint8_t MenuPage;
  int Col, Row, TimeLeft, PillsLeft;
  bool operator==(const TSeen&) const = default;
};
TSeen Seen() {
  return {Game.Running,  Game.CanContinue, Game.HelpShowing, uint8_t(Game.MenuPage),
          Player.Col,    Player.Row,       Game.TimeLeft,    Game.PillsLeft};
}

TEST(PauseKey, EscapeOrPInPlayPausesOnTheMainPageAndWeiterspielenGoesOn) {
  for (int vk : {VK_ESCAPE, VK_P}) {
    TProgram p;
    StartPlay(p);
    p.PressKey(VK_UP);  // walking when the key comes
    p.RunFor(500);
    p.ClearSounds();
    Press(p, vk);
    EXPECT_FALSE(Game.Running) << vk;
    EXPECT_TRUE(Game.CanContinue) << vk;
    EXPECT_EQ(Game.MenuPage, mpMain) << vk;
    EXPECT_EQ(p.SoundsPlayed(), std::vector<int>{sndSchalter2}) << vk;
    // Paused: nothing moves, not the hero under the held key, not the clock.
    const TSeen paused = Seen();
    const TSurface shown = p.FormSurface();
    p.RunFor(3000);
    EXPECT_TRUE(Seen() == paused) << vk;
    EXPECT_TRUE(p.FormSurface().Pixels == shown.Pixels) << vk;
    // A second press on the main page changes nothing.
    Press(p, vk);
    EXPECT_TRUE(Seen() == paused) << vk;

    p.ReleaseKey(VK_UP);
    p.ClickItem(5);  // "weiterspielen"
    EXPECT_TRUE(Game.Running) << vk;
    EXPECT_EQ(Game.MenuPage, mpNone) << vk;
    const int row = Player.Row;
    p.PressKey(VK_DOWN);
    p.RunFor(1000);
    EXPECT_GT(Player.Row, row) << vk << ": the hero does not walk on";
  }
}

// Off play the key does nothing: the screens the options button would leave, and a
// window without the focus, which gets no key presses.
TEST(PauseKey, DoesNothingOffPlay) {
  const struct {
    const char* Where;
    std::function<void(TProgram&)> Go;
    bool Playing;  // the game runs on afterwards
  } cases[] = {
      {"the main page", [](TProgram&) {}, false},
      {"the settings page", [](TProgram& p) { p.ClickItem(8); }, false},
      {"the table", [](TProgram& p) { p.ClickItem(6); }, false},
      {"the help page", [](TProgram& p) { p.ClickItem(7); }, false},
      {"a paused game's main page",
       [](TProgram& p) {
         StartPlay(p);
         p.ClickItem(1);
       },
       false},
      {"play in a window without the focus",
       [](TProgram& p) {
         StartPlay(p);
         p.Backend().SetFocus(false);
       },
       true},
  };
  for (const auto& c : cases) {
    for (int vk : {VK_ESCAPE, VK_P}) {
      TProgram p;
      c.Go(p);
      p.RunFor(200);
      const bool canContinue = Game.CanContinue;
      const uint8_t page = uint8_t(Game.MenuPage);
      const bool help = Game.HelpShowing;
      p.ClearSounds();
      Press(p, vk);
      EXPECT_EQ(Game.Running, c.Playing) << c.Where << ", key " << vk;
      EXPECT_EQ(Game.CanContinue, canContinue) << c.Where << ", key " << vk;
      EXPECT_EQ(uint8_t(Game.MenuPage), page) << c.Where << ", key " << vk;
      EXPECT_EQ(Game.HelpShowing, help) << c.Where << ", key " << vk;
      EXPECT_TRUE(p.SoundsPlayed().empty()) << c.Where << ", key " << vk;
    }
  }
}

// The options button is refused while a round's reveal runs, and so is the key: the
// game starts when the reveal is over.
TEST(PauseKey, DoesNothingWhileARoundIsRevealed) {
  for (int vk : {VK_ESCAPE, VK_P}) {
    TProgram p;
    bool pressedInReveal = false;
    p.After(300, [&] {
      pressedInReveal = Game.Busy;
      p.PressKey(vk);
    });
    p.After(360, [&] { p.ReleaseKey(vk); });
    StartPlay(p);
    ASSERT_TRUE(pressedInReveal) << vk;
    p.RunFor(300);
    EXPECT_TRUE(Game.Running) << vk;
    EXPECT_FALSE(Game.CanContinue) << vk;
    EXPECT_EQ(Game.MenuPage, mpNone) << vk;
  }
}

// In a name entry P is a letter: the window sends the press and the typed text, and only
// the text counts.
TEST(PauseKey, PInTheNameEntryTypesAP) {
  TProgram p;
  Game.Running = true;
  Game.MenuPage = mpNone;
  Game.Score = 60000;
  ShowGameEnd();
  ASSERT_TRUE(Form1->Edit1->Focused());
  p.PressKey(VK_P);
  p.Type("P");
  p.RunFor(60);
  p.ReleaseKey(VK_P);
  Press(p, VK_ESCAPE);
  p.RunFor(100);
  EXPECT_EQ(Form1->Edit1->Text(), "P");
  EXPECT_EQ(HighScores[1].Name.View(), "P");
  EXPECT_TRUE(Form1->Edit1->Enabled());
  EXPECT_EQ(Game.MenuPage, mpNone);
  EXPECT_FALSE(Game.CanContinue);
}

}  // namespace
