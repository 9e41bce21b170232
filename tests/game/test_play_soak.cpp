// A long run of random play on every difficulty: the figures stay on open cells, the
// offsets in their ranges, the pill count in step with the board.
//
// The game steps are taken straight after one another through the tick's own play
// section (without the board drawing that follows it in the tick, which would only make
// the run slow); rounds still end through the real sequences. Every finished game starts
// the next one on the next level and speed, and about every second round keeps only a
// few pills, so that levels get cleared as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "shell/main_loop.h"
#include "tests/game/game_helpers.h"

using namespace game_test;

namespace {

// The tick's play section, 48 virtual ms after the previous one: every call takes a
// game step.
void SoakStep(TProgram& p) {
  p.Backend().AdvanceTo(p.Now() + 48);
  AdvancePlay();
}

// Half of the time (at random): only the pills within two cells of the hero's start
// are left, which a random walk often clears before a ghost gets there.
void ThinOutPills(std::mt19937& rng) {
  if (rng() % 2 != 0) return;
  for (int i = 0; i < kMapCells; ++i) {
    const int col = i % kMapCols, row = i / kMapCols;
    if ((Board[i] == csPill || Board[i] == csPowerPill) &&
        std::abs(col - Player.Col) + std::abs(row - Player.Row) > 2) {
      Board[i] = csEmpty;
      --Game.PillsLeft;
    }
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

// A figure at (col, row) with its direction and offsets stands on an open cell and, when
// between cells, moves towards an open one along its one axis.
::testing::AssertionResult OnOrBetweenOpenCells(const char* who, int col, int row, int dirX,
                                                int dirY, int offX, int offY, int maxOffset) {
  auto fail = [&](const char* why) {
    return ::testing::AssertionFailure()
           << who << " at " << col << "," << row << " dir " << dirX << "," << dirY << " offset "
           << offX << "," << offY << ": " << why;
  };
  if (!OpenCell(col, row)) return fail("not on an open cell");
  if (std::abs(dirX) + std::abs(dirY) > 1) return fail("two directions");
  if (offX != 0 && Sign(offX) != dirX) return fail("x offset against the direction");
  if (offY != 0 && Sign(offY) != dirY) return fail("y offset against the direction");
  if (std::abs(offX) > maxOffset || std::abs(offY) > maxOffset) return fail("offset out of range");
  if ((offX != 0 || offY != 0) && !OpenCell(col + dirX, row + dirY))
    return fail("moving into a wall");
  return ::testing::AssertionSuccess();
}

}  // namespace

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomPlay) {
  const uint8_t difficulty = uint8_t(GetParam());
  TBootOptions options;
  options.Seed = 1000 + difficulty;
  TProgram p(options);
  std::mt19937 keys(difficulty);
  int games = 0, roundEnds = 0, clears = 0, powerPills = 0, ghostsEaten = 0;
  StartLevel(1, difficulty);
  int holdFor = 0;
  for (int step = 0; step < 100'000; ++step) {
    if (--holdFor <= 0) {
      // A new random set of held arrow keys (often one, sometimes several or none).
      for (int vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
        p.ReleaseKey(vk);
        if (keys() % 3 == 0) p.PressKey(vk);
      }
      holdFor = 1 + int(keys() % 40);
    }
    const uint8_t lives = Game.Lives, level = Game.Level, eaten = Game.GhostsEaten;
    const bool power = Game.PowerMode;
    const uint32_t powerStart = Game.PowerStart;
    SoakStep(p);
    const bool ended = Game.Lives != lives || Game.Level != level;
    roundEnds += ended;
    clears += Game.Level != level && Game.Lives == lives;
    powerPills += Game.PowerMode && (!power || Game.PowerStart != powerStart);
    ghostsEaten += Game.GhostsEaten > eaten;

    if (!Game.Running) {
      // The game is over. The next one as NewGame starts it, but on the next level and
      // another speed, so that every map and speed gets its share.
      ++games;
      Game.Score = 0;
      Game.Lives = 3;
      Game.Level = uint8_t(games % 8 + 1);
      Game.SpeedBase = uint8_t(2 + games % 5);
      StartRound();
      ThinOutPills(keys);
      continue;
    }
    if (ended) ThinOutPills(keys);

    ASSERT_EQ(Game.PillsLeft, PillsOnBoard()) << "step " << step;
    ASSERT_LE(Game.GhostsEaten, 6);
    ASSERT_LE(Player.Col, 25);
    ASSERT_LE(Player.Row, 15);
    ASSERT_TRUE(OnOrBetweenOpenCells("hero", Player.Col, Player.Row, Player.DirX, Player.DirY,
                                     Player.OffsetX, Player.OffsetY, 23))
        << "step " << step;
    for (int i = 1; i <= 6; ++i) {
      const TGhost& g = Ghosts[i];
      if (g.Colour == 0) continue;
      ASSERT_LE(g.Colour, 5);
      ASSERT_EQ(std::abs(g.DirX) + std::abs(g.DirY), 1) << "ghost " << i << " step " << step;
      ASSERT_TRUE(OnOrBetweenOpenCells("ghost", g.Col, g.Row, g.DirX, g.DirY, g.OffsetX, g.OffsetY,
                                       20 + Game.SpeedBase))
          << "ghost " << i << " step " << step;
      // Standing on a cell, a ghost always faces an open one.
      ASSERT_TRUE(OpenCell(g.Col + g.DirX, g.Row + g.DirY)) << "ghost " << i << " step " << step;
    }
    for (int i = 1; i <= 6; ++i) ASSERT_LE(ScorePopups[i].Label, 5);
  }
  // The run went through the game's paths, not around them.
  EXPECT_GT(games, 3);
  EXPECT_GT(roundEnds, 20);
  EXPECT_GT(clears, 5);
  EXPECT_GT(powerPills, 10);
  EXPECT_GT(ghostsEaten, 10);
  std::printf(
      "difficulty %d: %d games, %d clears, %d round ends, %d power pills, %d ghosts eaten\n",
      difficulty, games, clears, roundEnds, powerPills, ghostsEaten);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Soak, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Difficulty" + std::to_string(info.param);
                         });
