// The hero: the arrow keys and their priorities, speeds, completing a cell step, eating.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/game_helpers.h"

using namespace game_test;

namespace {

// Level 1 on difficulty d, ghosts taken off so nothing catches the hero.
void Alone(uint8_t difficulty = 2) {
  // The order matters: starting the level puts its ghosts on the board, so they can be removed
  // only afterwards.
  StartLevel(1, difficulty);
  RemoveGhosts();
}

}  // namespace

// The hero starts at (0, 12), in the first column, so left leads off the board. The key must leave
// both the offset and the direction at 0.
TEST(Hero, OnTheStartCellLeftDoesNothingAndUpGoesToTheCellAbove) {
  TProgram p;
  Alone();
  p.PressKey(VK_LEFT);
  p.RunFor(500);
  EXPECT_EQ(Player.Col, 0);
  EXPECT_EQ(Player.Row, 12);
  EXPECT_EQ(Player.OffsetX, 0);
  EXPECT_EQ(Player.DirX, 0);
  p.ReleaseKey(VK_LEFT);

  p.PressKey(VK_UP);
  ASSERT_TRUE(p.RunUntilTrue([] { return Player.Row != 12; }));
  EXPECT_EQ(Player.Col, 0);
  EXPECT_EQ(Player.Row, 11);
  EXPECT_EQ(Player.Facing, 0);
}

// Held keys are tried in the order right, left, down, up, and the first one whose neighbouring
// cell is open wins. A blocked key does not stop the search: at (0, 13) right is a wall, so up is
// taken.
TEST(Hero, KeyPriorities) {
  struct Case {
    const char* what;
    TCell at;
    std::vector<int> keys;
    int dirX, dirY;
  } cases[] = {
      {"right beats left", {5, 0}, {VK_LEFT, VK_RIGHT}, 1, 0},
      {"down beats up", {0, 13}, {VK_UP, VK_DOWN}, 0, 1},
      {"horizontal beats vertical", {2, 1}, {VK_LEFT, VK_UP}, -1, 0},
      {"right blocked: up", {0, 13}, {VK_RIGHT, VK_UP}, 0, -1},
      {"all four at a crossing", {2, 12}, {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}, 1, 0},
      {"left and down at a crossing", {2, 12}, {VK_LEFT, VK_DOWN}, -1, 0},
      {"up off the board", {5, 0}, {VK_UP}, 0, 0},
      {"down into a wall", {5, 0}, {VK_DOWN}, 0, 0},
  };
  for (const Case& c : cases) {
    TProgram p;
    Alone();
    PutHero(c.at.Col, c.at.Row);
    // All keys are down before the next game step, so the choice depends on their priority and not
    // on which was pressed first.
    for (int k : c.keys) p.PressKey(k);
    NextGameStep(p);
    EXPECT_EQ(Player.DirX, c.dirX) << c.what;
    EXPECT_EQ(Player.DirY, c.dirY) << c.what;
    // The chosen step already moved the hero by its speed (4) in that game step.
    EXPECT_EQ(Player.OffsetX, 4 * c.dirX) << c.what;
    EXPECT_EQ(Player.OffsetY, 4 * c.dirY) << c.what;
  }
}

// The hero completes a cell in the very step that brings it to 24 pixels, so six steps of 4 are
// enough. A ghost at the same speed needs seven.
TEST(Hero, AtSpeedFourTheSixthStepCompletesTheCellAndEats) {
  TProgram p;
  Alone();
  ASSERT_EQ(Game.SpeedBase + Player.SpeedBonus, 4);
  p.ClearSounds();
  p.PressKey(VK_RIGHT);
  std::vector<int> offsets;
  for (int i = 0; i < 6; ++i) {
    NextGameStep(p);
    offsets.push_back(Player.OffsetX);
    if (i < 5) {
      EXPECT_EQ(Player.Col, 0);
    }
  }
  EXPECT_EQ(offsets, (std::vector<int>{4, 8, 12, 16, 20, 0}));
  EXPECT_EQ(Player.Col, 1);
  EXPECT_EQ(Player.Facing, 1);
  // Level 1 starts with 223, and the one pill on (1, 12) has gone.
  EXPECT_EQ(Game.PillsLeft, 222);
  EXPECT_EQ(Game.Score, 2);
  EXPECT_EQ(BoardAt(1, 12), csEmpty);
  EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndPoint}));
}

// Facing runs clockwise from 0 for up to 3 for left, and the hero starts with 1, right. It keeps
// the old value while the hero is between two cells.
TEST(Hero, FacingChangesWhenACellStepIsCompleted) {
  struct Case {
    int vk;
    TCell from;
    int facing;
  } cases[] = {
      {VK_UP, {0, 12}, 0}, {VK_RIGHT, {0, 12}, 1}, {VK_DOWN, {0, 12}, 2}, {VK_LEFT, {2, 12}, 3}};
  for (const Case& c : cases) {
    TProgram p;
    Alone();
    PutHero(c.from.Col, c.from.Row);
    p.PressKey(c.vk);
    NextGameStep(p);
    EXPECT_EQ(Player.Facing, 1) << "not when the step begins";
    ASSERT_TRUE(
        p.RunUntilTrue([&] { return Player.Col != c.from.Col || Player.Row != c.from.Row; }));
    EXPECT_EQ(Player.Facing, c.facing) << c.vk;
  }
}

// The number of steps is 24 divided by the speed, rounded up. Speed 5 reaches 25 in its fifth
// step, and speed 7 reaches 28 in its fourth; the pixels beyond 24 are dropped on arrival.
TEST(Hero, GameStepsPerCellBySpeed) {
  struct Case {
    uint8_t speedBase, bonus;
    int steps;
  } cases[] = {{2, 1, 8}, {2, 2, 6}, {3, 2, 5}, {4, 2, 4}, {5, 2, 4}, {6, 2, 3}, {6, 3, 3}};
  for (const Case& c : cases) {
    TProgram p;
    Alone();
    Game.SpeedBase = c.speedBase;
    Player.SpeedBonus = c.bonus;
    PutHero(3, 0);  // row 0 is open from column 2 to 25
    p.PressKey(VK_RIGHT);
    int steps = 0;
    while (Player.Col == 3 && steps < 20) {
      NextGameStep(p);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps) << "speed " << c.speedBase + c.bonus;
    EXPECT_EQ(Player.Col, 4);
    EXPECT_EQ(Player.OffsetX, 0) << "the offset is not carried over";
  }
}

TEST(Hero, AStepBegunIsCompletedAndNotReversed) {
  TProgram p;
  Alone();
  PutHero(5, 0);
  p.PressKey(VK_RIGHT);
  NextGameStep(p);
  ASSERT_EQ(Player.OffsetX, 4);
  // Right released, Left held at once: the hero still reaches the next cell first.
  p.ReleaseKey(VK_RIGHT);
  p.PressKey(VK_LEFT);
  // One step of 4 pixels is done, so five more complete the cell. An offset below 0 on the way
  // would mean that the hero had turned back.
  for (int i = 0; i < 5; ++i) {
    NextGameStep(p);
    EXPECT_GE(Player.OffsetX, 0);
  }
  EXPECT_EQ(Player.Col, 6);
  EXPECT_EQ(Player.OffsetX, 0);
  NextGameStep(p);
  EXPECT_EQ(Player.DirX, -1);  // only now the new key counts

  // With no key the hero stops on the next cell and stays there.
  PutHero(5, 0);
  p.ReleaseKey(VK_LEFT);
  p.PressKey(VK_RIGHT);
  NextGameStep(p);
  // Released after a single step, with the hero between two cells: the rest of the way has to be
  // covered without any key.
  p.ReleaseKey(VK_RIGHT);
  p.RunFor(1000);
  EXPECT_EQ(Player.Col, 6);
  EXPECT_EQ(Player.OffsetX, 0);
  EXPECT_EQ(Player.DirX, 0);
}

TEST(Hero, ArrowKeysCountOnlyWhileTheFormHasTheFocus) {
  struct Case {
    const char* what;
    bool windowFocused, editFocused;
  } cases[] = {{"another window is active", false, false},
               {"the name field has the focus", true, true}};
  for (const Case& c : cases) {
    TProgram p;
    Alone();
    p.Backend().SetFocus(c.windowFocused);
    if (c.editFocused) {
      // Enabled first, because a disabled control cannot take the focus.
      Form1->Edit1->SetEnabled(true);
      Form1->Edit1->SetFocus();
    }
    p.PressKey(VK_UP);
    p.RunFor(500);
    EXPECT_EQ(Player.Row, 12) << c.what;
    EXPECT_EQ(Player.OffsetY, 0) << c.what;
    // The focus back on the form: the held key acts.
    p.Backend().SetFocus(true);
    Form1->Edit1->SetEnabled(false);
    // The key has been held since before the focus returned and is not pressed again, so it must
    // act by being down and not by a new press.
    ASSERT_TRUE(p.RunUntilTrue([] { return Player.Row == 11; }, 1000)) << c.what;
  }
}

// A pill is worth the difficulty and a power pill five times that: on 3 the score goes from 3 to
// 18. The speed bonus is 2 on the two lower difficulties and 1 on the others, with one more during
// power mode.
TEST(Hero, PillAndPowerPillValuesAndTheSpeedBonusByDifficulty) {
  struct Case {
    uint8_t difficulty;
    int pill, powerPill, bonus;
  } cases[] = {{1, 1, 5, 2}, {2, 2, 10, 2}, {3, 3, 15, 1}, {4, 4, 20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << int(c.difficulty));
    TProgram p;
    Alone(c.difficulty);
    EXPECT_EQ(Player.SpeedBonus, c.bonus);
    PutHero(4, 0);  // (3, 0) a pill, (2, 0) a power pill
    p.ClearSounds();
    p.PressKey(VK_LEFT);
    ASSERT_TRUE(p.RunUntilTrue([] { return Player.Col == 3; }));
    EXPECT_EQ(Game.Score, c.pill);
    EXPECT_FALSE(Game.PowerMode);
    ASSERT_TRUE(p.RunUntilTrue([] { return Player.Col == 2; }));
    // Read right after the pill is eaten, before a later step changes it: power time has to count
    // from the step that ate the pill.
    const uint32_t eaten = Game.LastGameStep;
    EXPECT_EQ(Game.Score, c.pill + c.powerPill);
    EXPECT_EQ(Game.PillsLeft, 221);
    EXPECT_TRUE(Game.PowerMode);
    EXPECT_EQ(Game.PowerStart, eaten);
    EXPECT_EQ(Player.SpeedBonus, c.bonus + 1);
    EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndPoint, sndXtra}));
    // Back to the difficulty's bonus when power mode ends.
    p.ReleaseKey(VK_LEFT);
    ASSERT_TRUE(p.RunUntilTrue([] { return !Game.PowerMode; }, 30000));
    EXPECT_EQ(Player.SpeedBonus, c.bonus);
  }
}

TEST(Hero, ASecondPowerPillRestartsThePowerTime) {
  TProgram p;
  Alone(4);  // 10000 ms of power
  PutHero(3, 0);
  p.PressKey(VK_LEFT);
  ASSERT_TRUE(p.RunUntilTrue([] { return Player.Col == 2; }));
  p.ReleaseKey(VK_LEFT);
  const uint32_t first = Game.PowerStart;
  // Short of the 10000 ms, so power mode is still on when the second pill is eaten.
  p.RunFor(6000);
  PutHero(24, 0);
  p.PressKey(VK_RIGHT);
  ASSERT_TRUE(p.RunUntilTrue([] { return Player.Col == 25; }));
  p.ReleaseKey(VK_RIGHT);
  const uint32_t second = Game.PowerStart;
  EXPECT_GT(second - first, 6000u);
  EXPECT_EQ(Player.SpeedBonus, 2);  // one more, not two more
  ASSERT_TRUE(p.RunUntilTrue([] { return !Game.PowerMode; }, 30000));
  // Measured from the second pill. If the first still set the end, power mode would stop less than
  // 4000 ms after the second.
  EXPECT_GT(GetTickCount() - second, 10000u);
  EXPECT_LE(GetTickCount() - second, 10000u + 25u);  // the first tick after it
}

TEST(Hero, EatCellOnAnEmptyCellChangesNothing) {
  TProgram p;
  Alone();
  p.ClearSounds();
  EatCell(0, 12);  // the start cell is empty
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.PillsLeft, 223);
  EXPECT_FALSE(Game.PowerMode);
  EXPECT_TRUE(p.SoundsPlayed().empty());
}

// CellAt numbers columns from 1 to 26 and rows from 1 to 16, one more than the board's own
// indexes: (4, 1) is the board cell (3, 0). The cases include the first numbers outside on each
// side and the extremes of int8_t, all of which must count as blocked.
TEST(Hero, CellAtTakesOneBasedNumbersAndIsBlockedOutside) {
  TProgram p;
  Alone();
  struct Case {
    int col, row;
    TCellState want;
  } cases[] = {
      {1, 13, csEmpty},       // (0, 12): the hero's start
      {3, 1, csPowerPill},    // (2, 0)
      {4, 1, csPill},         // (3, 0)
      {1, 1, csBlocked},      // (0, 0): a wall
      {26, 16, csPowerPill},  // (25, 15)
      {0, 13, csBlocked},    {27, 1, csBlocked}, {1, 0, csBlocked},     {1, 17, csBlocked},
      {-1, 5, csBlocked},    {5, -1, csBlocked}, {127, 127, csBlocked}, {-128, 1, csBlocked},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellAt(int8_t(c.col), int8_t(c.row)), c.want) << c.col << "," << c.row;
}
