// The settings page: the marks of the difficulty and the sound, and what the glow under a
// resting cursor does when they change.
#include <gtest/gtest.h>

#include <vector>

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
// The studs 4..11 of the settings page as the marks say they must show.
void ExpectMarks(TProgram& p, int difficulty, bool sound, const char* when) {
  for (int item = 4; item <= 11; ++item) {
    const bool marked = item - 3 == difficulty || (item == 8 && sound);
    EXPECT_TRUE(StudShows(p, item, marked ? kLit : kDark))
        << when << ": difficulty " << difficulty << ", sound " << sound;
  }
}
}  // namespace

TEST(Settings, MarksFollowDifficultyAndSound) {
  for (int difficulty = 1; difficulty <= 4; ++difficulty)
    for (bool sound : {true, false}) {
      TProgram p;
      Game.Difficulty = uint8_t(difficulty);
      Game.SoundOn = sound;
      p.ClickItem(8);  // "Einstellungen"; the cursor stays on "Geräusche AN/AUS"
      ASSERT_EQ(Game.MenuPage, mpSettings);
      for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(Game.MenuMarks[k], k == difficulty || (k == 5 && sound)) << k;
      // The glow under the resting cursor is there only when sound is on.
      ExpectMarks(p, difficulty, sound, "cursor resting on the sound stud");
      // A marked stud keeps its glow when the cursor leaves it.
      HoverNowhere(p);
      ExpectMarks(p, difficulty, sound, "cursor gone");
    }
}

TEST(Settings, AllEightStudsLightOnTheSettingsPage) {
  TProgram p;
  Game.Difficulty = 1;
  Game.SoundOn = false;
  p.ClickItem(8);
  for (int item = 5; item <= 11; ++item) {  // item 4 carries the mark of "Training"
    HoverItem(p, item);
    EXPECT_TRUE(StudShows(p, item, kLit)) << item;
    HoverNowhere(p);
    EXPECT_TRUE(StudShows(p, item, kDark)) << item;
  }
}

TEST(Settings, SwitchingSoundUnderTheRestingCursor) {
  TProgram p;
  p.ClickItem(8);
  ASSERT_TRUE(StudShows(p, 8, kLit));
  p.ClearSounds();

  p.ClickItem(8);  // off: the click is requested while sound is still on
  EXPECT_FALSE(Game.SoundOn);
  EXPECT_FALSE(Game.MenuMarks[5]);
  EXPECT_EQ(Game.HoverItem, 8);
  EXPECT_TRUE(StudShows(p, 8, kDark));
  EXPECT_EQ(p.SoundsPlayed(), std::vector<int>{sndSchalter2});

  p.ClickItem(8);  // on again, silently
  EXPECT_TRUE(Game.SoundOn);
  EXPECT_TRUE(Game.MenuMarks[5]);
  EXPECT_TRUE(StudShows(p, 8, kLit));
  EXPECT_EQ(p.SoundsPlayed(), std::vector<int>{sndSchalter2});
}

// A difficulty stud clicks, moves the mark and copies the whole menu area to the
// window, also when the difficulty chosen is the one already chosen.
TEST(Settings, ChoosingADifficultyClicksAndRedrawsTheMarks) {
  const struct { int Item, Difficulty; } cases[] = {{4, 1}, {5, 2}, {6, 3}, {7, 4}};
  for (const auto& c : cases) {
    TProgram p;
    ASSERT_EQ(Game.Difficulty, 2);
    p.ClickItem(8);
    // Blacken part of the window's menu area: only a redraw brings it back.
    BitBlt(FormCanvas(), 20, 300, 100, 100, FormCanvas(), 0, 0, BLACKNESS);
    p.ClearSounds();
    p.ClickItem(c.Item);
    EXPECT_EQ(Game.Difficulty, c.Difficulty);
    EXPECT_EQ(p.SoundsPlayed(), std::vector<int>{sndSchalter2}) << c.Item;
    ExpectMarks(p, c.Difficulty, true, "after the choice");
    for (int y = 300; y < 400; ++y)
      for (int x = 20; x < 120; ++x)
        ASSERT_EQ(p.FormPixel(x, y), p.BackBufferPixel(x - 3, y - 3))
            << "item " << c.Item << " at " << x << ", " << y;
  }
}
