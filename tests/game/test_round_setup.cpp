// Round setup: the board of a level, the start cells, the first picture, the flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/game/game_helpers.h"

using namespace game_test;

namespace {

// The ghost starts of a level in storage order, from its converted map.
std::vector<TCell> GhostStarts(int level) {
  // Index i unfolds to column i % kMapCols and row i / kMapCols, so the list runs row by row from
  // the top, left to right within a row. The tests below match entry slot - 1 with ghost slot, so
  // this order matters.
  std::vector<TCell> out;
  for (int i = 0; i < kMapCells; ++i)
    if (LevelMaps[level][i] == tcGhostStart) out.push_back({i % kMapCols, i / kMapCols});
  return out;
}

}  // namespace

TEST(RoundSetup, LevelOneStart) {
  TProgram p;
  // Switched on first, so that finding it off at the end shows that StartLevel did it.
  Form1->Edit1->SetEnabled(true);
  // Looked at in the middle of the reveal, from a nested wait.
  bool running = true, busy = false;
  // StartLevel returns only after the reveal, so the look has to be scheduled before the call.
  // Both flags start with the opposite of what is expected: if the action never ran, the two
  // checks after StartLevel would fail.
  p.After(300, [&] {
    running = Game.Running;
    busy = Game.Busy;
  });
  StartLevel(1);
  EXPECT_FALSE(running) << "no game step during the reveal";
  EXPECT_TRUE(busy) << "the options button is refused during the reveal";
  EXPECT_EQ(Game.PillsLeft, 223);
  EXPECT_EQ(Player.Col, 0);
  EXPECT_EQ(Player.Row, 12);
  EXPECT_EQ(Player.Facing, 1);
  EXPECT_EQ(Player.DirX, 0);
  EXPECT_EQ(Player.DirY, 0);
  EXPECT_EQ(Player.OffsetX, 0);
  EXPECT_EQ(Player.OffsetY, 0);
  EXPECT_FALSE(Player.Caught);
  EXPECT_EQ(BoardAt(0, 12), csEmpty);  // the hero's start holds nothing
  // In the order of the map's cells, upper row first; index slot - 1 belongs to ghost slot, as the
  // ghost table counts from 1.
  const TCell starts[] = {{6, 2}, {18, 2}, {6, 14}, {19, 14}};
  for (int slot = 1; slot <= 4; ++slot) {
    const TGhost& g = Ghosts[slot];
    EXPECT_EQ(g.Col, starts[slot - 1].Col) << slot;
    EXPECT_EQ(g.Row, starts[slot - 1].Row) << slot;
    EXPECT_EQ(g.Colour, slot);
    EXPECT_FALSE(g.Eaten);
    EXPECT_EQ(BoardAt(g.Col, g.Row), csPill) << "a ghost start holds a pill";
  }
  // Level 1 has four ghost starts; Colour 0 marks the two slots left over as free.
  EXPECT_EQ(Ghosts[5].Colour, 0);
  EXPECT_EQ(Ghosts[6].Colour, 0);
  // Play is on, the reveal is over, the name field can take no focus.
  EXPECT_TRUE(Game.Running);
  EXPECT_FALSE(Game.Busy);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_EQ(Game.MenuPage, mpNone);
}

TEST(RoundSetup, EveryLevelBuildsItsBoardPillsTimeAndGhosts) {
  TProgram p;
  // Indexed by level number, so entry 0 is only a placeholder.
  const int pills[9] = {0, 223, 208, 204, 221, 219, 169, 167, 159};
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    // Leftovers of an earlier round must not survive: dirty the tables first.
    for (int i = 1; i <= 6; ++i) {
      // All six slots are filled, also those the level has no start for, so a setup that skips
      // unused slots would leave a colour behind and fail below.
      PutGhost(i, 3, 3, 1, 0);
      ScorePopups[i].Timer = 50;
    }
    Game.PowerMode = true;
    Game.GhostsEaten = 5;
    Player.Caught = true;
    StartLevel(uint8_t(level));

    // The counter and the cells are each compared with the table, so a counter out of step with
    // the board shows up even if one of them is right.
    EXPECT_EQ(Game.PillsLeft, pills[level]);
    EXPECT_EQ(PillsOnBoard(), pills[level]);
    EXPECT_EQ(Game.TimeLeft, LevelTimeLimits[level]);
    EXPECT_FALSE(Game.PowerMode);
    EXPECT_EQ(Game.GhostsEaten, 0);
    EXPECT_FALSE(Player.Caught);
    EXPECT_EQ(Player.SpeedBonus, 2);  // "leicht"
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(ScorePopups[i].Timer, 0);

    for (int i = 0; i < kMapCells; ++i) {
      const uint8_t code = LevelMaps[level][i];
      // Whatever is no wall, filler, power pill or hero start must hold a pill, which includes the
      // ghost starts.
      const TCellState want = code <= 13 || code == tcFiller ? csBlocked
                              : code == tcPowerPill          ? csPowerPill
                              : code == tcHeroStart          ? csEmpty
                                                             : csPill;
      ASSERT_EQ(Board[i], want) << "cell " << i;
      if (code == tcHeroStart) {
        EXPECT_EQ(Player.Col, i % kMapCols);
        EXPECT_EQ(Player.Row, i / kMapCols);
      }
    }

    // Slots 1..k in storage order; colours 1..5, then 1 again; the rest free.
    const std::vector<TCell> starts = GhostStarts(level);
    for (int slot = 1; slot <= 6; ++slot) {
      const TGhost& g = Ghosts[slot];
      if (slot > int(starts.size())) {
        EXPECT_EQ(g.Colour, 0) << "slot " << slot;
        continue;
      }
      // Slot 5 gives 4 % 5 + 1 = 5, slot 6 gives 5 % 5 + 1 = 1.
      EXPECT_EQ(g.Colour, (slot - 1) % 5 + 1) << "slot " << slot;
      EXPECT_EQ(g.Col, starts[slot - 1].Col) << "slot " << slot;
      EXPECT_EQ(g.Row, starts[slot - 1].Row) << "slot " << slot;
      EXPECT_FALSE(g.Eaten);
      EXPECT_EQ(g.OffsetX, 0);
      EXPECT_EQ(g.OffsetY, 0);
      // A ghost has a direction from the start, along exactly one axis and towards an open cell,
      // although it has not moved yet.
      EXPECT_EQ(std::abs(g.DirX) + std::abs(g.DirY), 1) << "slot " << slot;
      EXPECT_TRUE(OpenCell(g.Col + g.DirX, g.Row + g.DirY)) << "slot " << slot;
    }
  }
  // The counts the levels are known for.
  StartLevel(3);
  EXPECT_EQ(Ghosts[3].Colour, 3);
  EXPECT_EQ(Ghosts[4].Colour, 0);
  for (uint8_t level : {6, 8}) {
    StartLevel(level);
    EXPECT_EQ(Ghosts[5].Colour, 5);
    EXPECT_EQ(Ghosts[6].Colour, 1) << "level " << int(level);
  }
}

TEST(RoundSetup, TheTimeBoxShowsTheNewLimitOnlyAtTheFirstCountdownStep) {
  TProgram p;
  // Digit d at x in the title bar's boxes (top 27), from the digit strip.
  auto digitAt = [&](int x, int d) {
    // Digits lie 10 px apart in the strip, but only 9 columns are compared.
    for (int y = 0; y < 17; ++y)
      for (int dx = 0; dx < 9; ++dx)
        if (p.BackBufferPixel(x + dx, 27 + y) != TProgram::PicturePixel(DigitStrip(), 10 * d + dx, y))
          return false;
    return true;
  };
  // The middle digit is enough to tell the states apart: 2 in "120", 0 before the first countdown
  // step, 8 in "180".
  ASSERT_TRUE(digitAt(269, 2));  // "120" until the first game
  StartLevel(1);
  EXPECT_TRUE(digitAt(269, 0)) << "the time box shows what TimeLeft held before the round";
  EXPECT_EQ(Game.TimeLeft, 180);
  p.RunFor(30);
  EXPECT_TRUE(digitAt(259, 1) && digitAt(269, 8) && digitAt(279, 0)) << "180 at the first tick";
}

TEST(RoundSetup, FirstPictureIsTilesHeroAndGhostsInTheBackBuffer) {
  TProgram p;
  for (uint8_t level : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "level " << int(level));
    StartLevel(level);  // returns before any game step has drawn over the picture
    // The tile sets lie below one another, 25 px each: set 1 starts at y 0, set 2 at y 25.
    const int setY = (LevelTileSets[level] - 1) * 25;
    for (int row = 0; row < kMapRows; ++row)
      for (int col = 0; col < kMapCols; ++col) {
        const uint8_t code = LevelMaps[level][row * kMapCols + col];
        int sx = code * 25, sy = setY;
        // Pills come from fixed places in the sheet, whatever tile set the level uses, so sy is
        // replaced too.
        if (code == tcPill || code == tcGhostStart) sx = 350, sy = 0;
        if (code == tcPowerPill) sx = 350, sy = 25;  // always the large picture here
        if (code == tcHeroStart) sx = 375, sy = 0;
        // Tiles are 24 px wide and high on a 25 px grid; the odd pixel between them is never
        // compared.
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 24; ++x) {
            const int bx = 5 + col * 24 + x, by = 65 + row * 24 + y;
            uint32_t want = TProgram::PicturePixel(TileSheet(), sx + x, sy + y);
            // The hero's 20 × 20 picture sits 2 px inside its cell, as 7 - 5 and 67 - 65 show, and
            // replaces the tile beneath it.
            const int hx = bx - (Player.Col * 24 + 7), hy = by - (Player.Row * 24 + 67);
            if (hx >= 0 && hx < 20 && hy >= 0 && hy < 20)
              want = TProgram::PicturePixel(HeroStrip(), 132 + hx, hy);
            for (int i = 1; i <= 6; ++i) {
              // Tested by board position, not by cell: a ghost starts 3 px down and is 22 px high,
              // so its last line falls into the cell below. Its pixels are ORed onto what is
              // there, unlike the hero's.
              const TGhost& g = Ghosts[i];
              const int gx = bx - (g.Col * 24 + 10), gy = by - (g.Row * 24 + 68);
              if (g.Colour != 0 && gx >= 0 && gx < 14 && gy >= 0 && gy < 22)
                want |= TProgram::PicturePixel(GhostStrip(), (g.Colour - 1) * 30 + gx, gy);
            }
            ASSERT_EQ(p.BackBufferPixel(bx, by), want)
                << "cell " << col << "," << row << " +" << x << "," << y;
          }
      }
  }
}

TEST(RoundSetup, ANewRoundAfterALostLifeHasAFullBoardAgain) {
  TProgram p;
  StartLevel(1);
  TCellState fresh[kMapCells];
  // Taken before any step of play, as the reference for the board after the lost life.
  std::memcpy(fresh, Board, sizeof fresh);
  RemoveGhosts();
  // Walk right along row 12, eating pills.
  p.HoldKey(VK_RIGHT, 0, 100000);
  ASSERT_TRUE(p.RunUntilTrue([] { return Player.Col == 3; }));
  // Without a pill eaten, the full board at the end would prove nothing.
  ASSERT_LT(Game.PillsLeft, 223);
  // Still held, the key would send the hero of the new round off to the right.
  p.ReleaseKey(VK_RIGHT);
  // Placed on the hero's own cell, the ghost catches it and costs one of the three lives.
  PutGhost(1, Player.Col, Player.Row, 1, 0);
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Lives == 2; }));
  EXPECT_EQ(Game.Level, 1);
  EXPECT_EQ(Game.PillsLeft, 223);
  EXPECT_EQ(std::memcmp(fresh, Board, sizeof fresh), 0);
  EXPECT_EQ(Player.Col, 0);
  EXPECT_EQ(Player.Row, 12);
  // Slot 1 was last put on the hero's cell by hand; the new round has it back at the map's first
  // ghost start.
  EXPECT_EQ(Ghosts[1].Col, 6);
  EXPECT_EQ(Ghosts[1].Row, 2);
}
