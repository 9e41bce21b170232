// The ghosts: speeds, first directions, the rules at every cell, contacts and labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/game_helpers.h"

using namespace game_test;

namespace {

// One step on the grid in cells, with Y growing downwards, so up is -1. The defaulted comparison
// checks both parts, which lets the tests match a ghost's direction against the constants below.
struct TDir {
  int X, Y;
  bool operator==(const TDir&) const = default;
};
constexpr TDir kDown{0, 1}, kUp{0, -1}, kRight{1, 0}, kLeft{-1, 0}, kNone{0, 0};

TDir DirOf(const TGhost& g) { return {g.DirX, g.DirY}; }

std::string Name(TDir d) {
  if (d == kDown) return "down";
  if (d == kUp) return "up";
  if (d == kRight) return "right";
  if (d == kLeft) return "left";
  return "none";
}

// Draws of a random choice, taken often enough that the shares show; the seed is
// fixed, so the counts are the same on every run.
constexpr int kTrials = 700;
// The tolerance is 6 % of the trials, 42 of 700: a share of 1/4 expects 175 and passes from 133 to
// 217. That is about three standard deviations at that share, yet far too narrow to confuse 1/4
// with 1/2 or 40 % with 60 %. A share of 0 or 1 would still let stray results through, so callers
// check those exactly as well.
void ExpectShare(int count, double share, const std::string& what) {
  EXPECT_NEAR(count, share * kTrials, 0.06 * kTrials) << what;
}

}  // namespace

// A ghost arrives in the step that begins with its offset beyond 20 pixels, and that step sets the
// offset to 0 in the next cell. At speed 4 the offset is 20 after five steps, which is not enough,
// and 24 after six, so the seventh arrives without visible movement. At speed 5 it reaches 25, and
// the arrival pulls the drawn ghost back by one pixel.
TEST(Ghosts, GameStepsPerCellBySpeedBase) {
  struct Case {
    uint8_t speedBase;
    int steps;
    int arrivalMove;  // pixels the arrival step moves the drawn ghost
  } cases[] = {{2, 12, 2}, {3, 8, 3}, {4, 7, 0}, {5, 6, -1}, {6, 5, 0}};
  for (uint8_t difficulty : {2, 4}) {
    TProgram p;
    StartLevel(1, difficulty);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "SpeedBase " << int(c.speedBase) << " difficulty " << int(difficulty));
      RemoveGhosts();
      Game.SpeedBase = c.speedBase;
      // Row 0 from column 12 to 22 has walls below and the edge above: no side ways.
      TGhost& g = PutGhost(1, 13, 0, 1, 0);
      // Position is measured in pixels across cells, column times 24 plus offset, so the change of
      // cell shows as its true movement and not as a jump of the offset. The limit of 30 steps
      // ends the loop if the ghost never leaves the cell.
      int steps = 0, x = 13 * 24;
      std::vector<int> moves;
      while (g.Col == 13 && steps < 30) {
        StepGhosts();
        ++steps;
        moves.push_back(g.Col * 24 + g.OffsetX - x);
        x = g.Col * 24 + g.OffsetX;
      }
      EXPECT_EQ(steps, c.steps);
      // The last entry is left out because the arrival step may move the ghost by a different
      // amount, which is checked next. The loop above runs at least once, so the list is not
      // empty.
      for (size_t i = 0; i + 1 < moves.size(); ++i) EXPECT_EQ(moves[i], c.speedBase);
      EXPECT_EQ(moves.back(), c.arrivalMove);
      EXPECT_EQ(g.OffsetX, 0);
      // And the next cell takes as long.
      int more = 0;
      while (g.Col == 14 && more < 30) {
        StepGhosts();
        ++more;
      }
      EXPECT_EQ(more, c.steps);
      EXPECT_EQ(DirOf(g), kRight);
    }
  }
}

// SpawnGhost draws a starting place in the order down, up, right, left, and takes the first
// walkable neighbour from there, wrapping round at the end. With down and left open, a draw of
// down gives down, while up, right and left all end at left: hence 1 and 3 out of four.
TEST(Ghosts, FirstDirectionTriesTheTableOrderFromARandomStart) {
  // Neighbour codes in the level map (down, up, right, left); -1: outside the maze.
  // Expected: how many of the four possible first draws end in each direction.
  // clang-format off
  struct Case {
    const char* what;
    int level, col, row;  // level 0: a made-up map around (col, row) in level 1
    // Unused when level is not 0: those cases take the neighbours from the real map.
    int codes[4];
    int down, up, right, left;
  } cases[] = {
      {"dead end, open below", 0, 10, 7, {14, 2, 11, 15}, 4, 0, 0, 0},
      {"dead end, open to the left", 0, 10, 7, {15, 15, 15, 14}, 0, 0, 0, 4},
      {"down and left", 0, 10, 7, {14, 15, 15, 14}, 1, 0, 0, 3},
      {"up and left", 0, 10, 7, {15, 14, 15, 14}, 0, 2, 0, 2},
      {"crossing", 0, 10, 7, {14, 14, 14, 14}, 1, 1, 1, 1},
      {"hero start, ghost start and power pill are walkable", 0, 10, 7, {15, 2, 17, 16}, 0, 0, 3, 1},
      {"a power pill below", 0, 10, 7, {24, 11, 11, 11}, 4, 0, 0, 0},
      {"top row", 0, 10, 0, {14, -1, 14, 14}, 1, 0, 2, 1},
      {"top-left corner", 0, 0, 0, {14, -1, 14, -1}, 2, 0, 2, 0},
      {"bottom-right corner", 0, 25, 15, {-1, 14, -1, 14}, 0, 2, 0, 2},
      {"level 2, top row", 2, 10, 0, {}, 0, 0, 3, 1},
      {"level 8, top row", 8, 9, 0, {}, 1, 0, 2, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProgram p;
    int level = c.level;
    if (level == 0) {
      level = 1;
      // Everything becomes filler first, so the neighbours written below are the only possible
      // ways out and the expected shares follow from the case alone.
      std::memset(LevelMaps[1], tcFiller, kMapCells);
      LevelMaps[1][c.row * kMapCols + c.col] = tcGhostStart;
      const TDir ways[4] = {kDown, kUp, kRight, kLeft};
      for (int k = 0; k < 4; ++k) {
        const int col = c.col + ways[k].X, row = c.row + ways[k].Y;
        // A negative code marks a neighbour beyond the edge. It must be skipped, as writing it
        // would land in another row or outside the map.
        if (c.codes[k] >= 0) LevelMaps[1][row * kMapCols + col] = uint8_t(c.codes[k]);
      }
    }
    int down = 0, up = 0, right = 0, left = 0;
    for (int i = 0; i < kTrials; ++i) {
      // Restarts the filling of slots, so every trial spawns into slot 1, the one read below.
      // Without it the later trials would find the slots used up.
      ResetGhostSpawns();
      SpawnGhost(uint8_t(level), uint8_t(c.col), uint8_t(c.row));
      const TDir d = DirOf(Ghosts[1]);
      down += d == kDown;
      up += d == kUp;
      right += d == kRight;
      left += d == kLeft;
    }
    // Every draw has to give one of the four directions; a ghost left standing would make the sum
    // too small.
    EXPECT_EQ(down + up + right + left, kTrials);
    ExpectShare(down, c.down / 4.0, "down");
    ExpectShare(up, c.up / 4.0, "up");
    ExpectShare(right, c.right / 4.0, "right");
    ExpectShare(left, c.left / 4.0, "left");
    // A blocked direction must not turn up even once. The share check alone would accept up to 42
    // such results.
    if (c.up == 0) {
      EXPECT_EQ(up, 0);
    }
    if (c.down == 0) {
      EXPECT_EQ(down, 0);
    }
    if (c.left == 0) {
      EXPECT_EQ(left, 0);
    }
    if (c.right == 0) {
      EXPECT_EQ(right, 0);
    }
  }
}

TEST(Ghosts, SpawnFillsSlotsInOrderAndNeverMoreThanSix) {
  TProgram p;
  StartLevel(1);
  for (int i = 1; i <= 6; ++i) Ghosts[i] = {};
  // Stale values from an earlier ghost: spawning has to overwrite the whole slot, and the checks
  // on Eaten and OffsetX below would catch a leftover.
  Ghosts[1].Eaten = true;
  Ghosts[1].OffsetX = 7;
  ResetGhostSpawns();
  // Two calls more than there are slots. The extra ones must neither write past slot 6 nor start
  // again at slot 1, which the colours below would show.
  for (int n = 1; n <= 8; ++n) SpawnGhost(1, 6, 2);
  for (int slot = 1; slot <= 6; ++slot) {
    // Colours run from 1 to 5 and then repeat, so slot 6 has colour 1 again.
    EXPECT_EQ(Ghosts[slot].Colour, (slot - 1) % 5 + 1) << slot;
    EXPECT_EQ(Ghosts[slot].Col, 6);
    EXPECT_EQ(Ghosts[slot].Row, 2);
    EXPECT_FALSE(Ghosts[slot].Eaten);
    EXPECT_EQ(Ghosts[slot].OffsetX, 0);
  }
  EXPECT_EQ(Ghosts[0].Colour, 0) << "the spare slot stays unused";
}

TEST(Ghosts, AStartWithoutAWayOutKeepsItsFirstDirectionAndNeverMoves) {
  TProgram p;
  StartLevel(1);
  std::memset(LevelMaps[1], tcFiller, kMapCells);
  LevelMaps[1][7 * kMapCols + 10] = tcGhostStart;
  // Spawning looks at the level map and movement at the board, so both have to be closed around
  // the cell.
  OnlyOpen({{10, 7}});
  int seen[4] = {};
  for (int i = 0; i < 200; ++i) {
    ResetGhostSpawns();
    SpawnGhost(1, 10, 7);
    const TGhost& g = Ghosts[1];
    // Exactly one axis is set, which rules out a ghost without direction. The chain below relies
    // on this when it counts whatever is left over as left.
    ASSERT_EQ(std::abs(g.DirX) + std::abs(g.DirY), 1);
    const TDir d = DirOf(g);
    ++seen[d == kDown ? 0 : d == kUp ? 1 : d == kRight ? 2 : 3];
  }
  // About 50 of the 200 spawns are expected for each direction, so 20 leaves ample room for
  // chance.
  for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 20) << "every first draw is kept";
  for (int step = 0; step < 200; ++step) {
    StepGhosts();
    ASSERT_EQ(Ghosts[1].Col, 10);
    ASSERT_EQ(Ghosts[1].Row, 7);
    ASSERT_EQ(Ghosts[1].OffsetX, 0);
    ASSERT_EQ(Ghosts[1].OffsetY, 0);
  }
}

// Each case builds a small junction on the board, lets a fresh ghost take the single step that
// brings it to the centre, and reads the direction it chose there. Repeating this gives the shares
// of the random choices. In the combined case 55 of 70 draws hunt and go down, and the other 15
// fall to the wall rule, which sends 60 % of them down: (55 + 9) / 70, about 0.91.
TEST(Ghosts, RulesAtArrival) {
  // The ghost arrives at (10, 7) in the given direction from the cell behind it (always
  // open). Open: the neighbours of (10, 7) that are open, by U, D, L, R.
  // clang-format off
  struct Case {
    const char* what;
    uint8_t difficulty;
    bool power;
    TDir moving;
    const char* open;
    TCell hero;
    TDir first;
    double firstShare;
    TDir second;  // the other outcome, if any
  } cases[] = {
      // Hunting, on "extrem" outside power mode: 55 draws in 70.
      {"hunt: hero below", 4, false, kRight, "RD", {10, 12}, kDown, 55 / 70.0, kRight},
      {"hunt: hero above", 4, false, kRight, "RU", {10, 2}, kUp, 55 / 70.0, kRight},
      {"hunt: hero below and ahead, way up only", 4, false, kRight, "RU", {15, 12}, kRight, 1, kNone},
      {"hunt: hero below and behind, way up only", 4, false, kRight, "RU", {5, 12}, kUp, 55 / 70.0, kRight},
      {"hunt: hero above and behind, way down only", 4, false, kRight, "RD", {5, 2}, kDown, 55 / 70.0, kRight},
      {"hunt: hero level and behind", 4, false, kRight, "RUD", {5, 7}, kDown, 55 / 70.0, kRight},
      {"hunt: hero level and ahead", 4, false, kRight, "RUD", {15, 7}, kRight, 1, kNone},
      {"hunt: moving left, hero level and behind", 4, false, kLeft, "LUD", {15, 7}, kDown, 55 / 70.0, kLeft},
      {"hunt: moving left, hero level and ahead", 4, false, kLeft, "LUD", {5, 7}, kLeft, 1, kNone},
      {"hunt: hero to the right", 4, false, kDown, "DR", {15, 2}, kRight, 55 / 70.0, kDown},
      {"hunt: hero to the left", 4, false, kDown, "DL", {5, 12}, kLeft, 55 / 70.0, kDown},
      {"hunt: same column, behind", 4, false, kDown, "DLR", {10, 2}, kRight, 55 / 70.0, kDown},
      {"hunt: same column, ahead", 4, false, kDown, "DLR", {10, 12}, kDown, 1, kNone},
      {"hunt: same column, behind, way left only", 4, false, kDown, "DL", {10, 2}, kLeft, 55 / 70.0, kDown},
      {"hunt: moving up, hero behind", 4, false, kUp, "ULR", {10, 12}, kRight, 55 / 70.0, kUp},
      {"hunt, else the wall rule", 4, false, kRight, "UD", {10, 12}, kDown, (55 + 15 * 0.6) / 70, kUp},
      // "extrem" in power mode: no hunting, turns only at walls.
      {"power: no hunt", 4, true, kRight, "RD", {10, 12}, kRight, 1, kNone},
      {"power: the wall still turns", 4, true, kRight, "D", {10, 2}, kDown, 1, kNone},
      // The wall rule: down (right) 60 %, up (left) 40 %, the only way, or back.
      {"wall: both sides", 2, false, kRight, "UD", {3, 12}, kDown, 0.6, kUp},
      {"wall: below only", 2, false, kRight, "D", {3, 12}, kDown, 1, kNone},
      {"wall: above only", 2, false, kRight, "U", {3, 12}, kUp, 1, kNone},
      {"wall: dead end", 2, false, kRight, "", {3, 12}, kLeft, 1, kNone},
      {"wall: moving down, both sides", 2, false, kDown, "LR", {3, 12}, kRight, 0.6, kLeft},
      {"wall: moving down, left only", 2, false, kDown, "L", {3, 12}, kLeft, 1, kNone},
      {"wall: moving down, dead end", 2, false, kDown, "", {3, 12}, kUp, 1, kNone},
      {"wall: moving left, dead end", 4, false, kLeft, "", {3, 12}, kRight, 1, kNone},
      // Wandering, on difficulties 1..3 in an open corridor: 20 draws in 50.
      {"wander: below only", 2, false, kRight, "RD", {3, 12}, kDown, 0.4, kRight},
      {"wander: above only", 2, false, kRight, "RU", {3, 12}, kUp, 0.4, kRight},
      {"wander: both, hero column is not the ghost's row", 2, false, kRight, "RUD", {3, 12}, kUp, 0.4, kRight},
      {"wander: both, hero column is the ghost's row", 2, false, kRight, "RUD", {7, 12}, kDown, 0.4, kRight},
      {"wander: same on Training", 1, false, kRight, "RUD", {7, 12}, kDown, 0.4, kRight},
      {"wander: no side way", 2, false, kRight, "R", {3, 12}, kRight, 1, kNone},
      {"wander: moving down, right only", 2, false, kDown, "DR", {3, 12}, kRight, 0.4, kDown},
      {"wander: moving down, left only", 2, false, kDown, "DL", {3, 12}, kLeft, 0.4, kDown},
      {"wander: moving down, both, hero row is not the ghost's column", 3, false, kDown, "DLR", {3, 12}, kLeft, 0.4, kDown},
      {"wander: moving down, both, hero row is the ghost's column", 3, false, kDown, "DLR", {3, 10}, kRight, 0.4, kDown},
      {"wander: power mode changes nothing", 3, true, kDown, "DLR", {3, 10}, kRight, 0.4, kDown},
  };
  // clang-format on
  TProgram p;
  StartLevel(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game.Difficulty = c.difficulty;
    Game.PowerMode = c.power;
    PutHero(c.hero.Col, c.hero.Row);
    // For a ghost moving right the cell behind is (9, 7). It stays open so that turning back is
    // possible, and the dead-end cases depend on that.
    const TCell at{10, 7}, behind{at.Col - c.moving.X, at.Row - c.moving.Y};
    OnlyOpen({at, behind});
    for (const char* s = c.open; *s; ++s) {
      // Any letter other than U, D and L counts as right.
      const TDir d = *s == 'U' ? kUp : *s == 'D' ? kDown : *s == 'L' ? kLeft : kRight;
      BoardAt(at.Col + d.X, at.Row + d.Y) = csEmpty;
    }
    int first = 0, second = 0;
    for (int i = 0; i < kTrials; ++i) {
      RemoveGhosts();
      // An offset of 21 is just past the limit of 20, so the next step completes the cell whatever
      // the speed. The sign follows the direction of movement, so the ghost is nearly out of the
      // cell behind.
      TGhost& g = PutGhost(1, behind.Col, behind.Row, c.moving.X, c.moving.Y, 21 * c.moving.X,
                           21 * c.moving.Y);
      StepGhosts();
      ASSERT_EQ(g.Col, at.Col);
      ASSERT_EQ(g.Row, at.Row);
      ASSERT_EQ(g.OffsetX, 0);
      ASSERT_EQ(g.OffsetY, 0);
      const TDir d = DirOf(g);
      if (d == c.first) {
        ++first;
      } else if (d == c.second) {
        ++second;
      } else {
        // A direction that is neither outcome ends the trials of this case after one message,
        // instead of repeating it up to 700 times.
        ADD_FAILURE() << "turned " << Name(d);
        break;
      }
      ASSERT_TRUE(OpenCell(g.Col + g.DirX, g.Row + g.DirY)) << "faces a wall";
    }
    ExpectShare(first, c.firstShare, Name(c.first));
    // For a certain outcome the count has to be exact. This also catches a ghost left without a
    // direction, which would match kNone and be counted as the second outcome.
    if (c.firstShare == 1) {
      EXPECT_EQ(first, kTrials);
    }
  }
}

// Runs real levels for many steps and compares each ghost before and after every step. Where
// RulesAtArrival tests single junctions, this shows that the rules hold in the actual mazes, at
// whatever cells the ghosts reach.
TEST(Ghosts, NoReversalInOpenCorridorsAndNoTurnsAtOpenCellsInExtremPowerMode) {
  struct Case {
    uint8_t difficulty;
    bool power;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << int(c.difficulty) << " power " << c.power);
    int arrivals = 0, reversals = 0, turnsAtOpenCells = 0;
    for (uint8_t level = 1; level <= 8; ++level) {
      TProgram p;
      StartLevel(level, c.difficulty);
      for (int step = 0; step < 3000; ++step) {
        Game.PowerMode = c.power;
        TGhost before[7];
        // The whole array is copied, including the spare slot 0, so that the indexes match. The
        // old offset tells whether the step was an arrival, and the old direction tells whether
        // the ghost turned.
        std::memcpy(before, Ghosts, sizeof before);
        StepGhosts();
        for (int i = 1; i <= 6; ++i) {
          const TGhost& b = before[i];
          const TGhost& g = Ghosts[i];
          // Skips empty slots and ghosts still inside a cell. An offset beyond 20 on either axis
          // before the step means that this step brought the ghost to a new cell, where directions
          // are chosen.
          if (g.Colour == 0 || (std::abs(b.OffsetX) <= 20 && std::abs(b.OffsetY) <= 20)) continue;
          ++arrivals;
          // Looks from the new cell in the old direction: if that way was open, any change of
          // direction was a free choice and not forced by a wall.
          const bool aheadOpen = OpenCell(g.Col + b.DirX, g.Row + b.DirY);
          if (DirOf(g) == TDir{-b.DirX, -b.DirY}) {
            ++reversals;
            // Counts the open neighbours. In a dead end the one open cell is the one the ghost
            // came from, so reversing is its only way on.
            const int open = OpenCell(g.Col + 1, g.Row) + OpenCell(g.Col - 1, g.Row) +
                             OpenCell(g.Col, g.Row + 1) + OpenCell(g.Col, g.Row - 1);
            if (c.difficulty < 4) {
              EXPECT_EQ(open, 1) << "reversed outside a dead end";
            }
          }
          if (!(DirOf(g) == DirOf(b)) && aheadOpen) ++turnsAtOpenCells;
        }
      }
    }
    // Guards against an empty success: if few ghosts moved or arrivals went unrecognised, the
    // checks in the loop would pass without testing anything.
    EXPECT_GT(arrivals, 5000);
    if (c.difficulty == 4 && c.power) {
      EXPECT_EQ(turnsAtOpenCells, 0);
    }
    // The other modes do turn at open cells: the counting above can see it.
    if (!(c.difficulty == 4 && c.power)) {
      EXPECT_GT(turnsAtOpenCells, 100);
    }
  }
}

// Contact needs both distances to be at most 14, so 14 and 15 are tried with both signs. Power
// mode decides who suffers: without it the hero is caught, with it the ghost is eaten.
TEST(Ghosts, ContactWithinFourteenPixelsOnBothAxes) {
  // Hero at (10, 5) moving vertically, ghost on the same cell moving horizontally: the
  // reference points differ by (3 + ghost offset, -1 - hero offset).
  struct Case {
    int dx, dy;
    bool contact;
  } cases[] = {{14, 14, true},  {-14, -14, true}, {14, -14, true}, {-14, 14, true},
               {0, 0, true},    {15, 0, false},   {-15, 0, false}, {0, 15, false},
               {0, -15, false}, {14, 15, false},  {15, 14, false}, {-15, -15, false}};
  for (bool power : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (power ? " power" : ""));
      TProgram p;
      StartLevel(1);
      RemoveGhosts();
      PutHero(10, 5);
      // The direction is chosen to agree with the sign of the offset set next. For dy = 14 the
      // hero has offset -15 and moves up; for dy = -14 it has 13 and moves down.
      Player.DirY = c.dy < 0 ? 1 : -1;
      Player.OffsetY = int8_t(-1 - c.dy);
      // Solves dx = 3 + offset for the ghost: dx = 14 needs offset 11, and dx = 0 needs -3, with
      // the ghost moving left.
      PutGhost(1, 10, 5, c.dx - 3 < 0 ? -1 : 1, 0, c.dx - 3);
      Game.PowerMode = power;
      p.ClearSounds();
      CheckCollisions();
      EXPECT_EQ(Player.Caught, c.contact && !power);
      EXPECT_EQ(Ghosts[1].Eaten, c.contact && power);
      const std::vector<int> sounds = p.SoundsPlayed();
      EXPECT_EQ(sounds,
                c.contact ? std::vector<int>{power ? sndXtra : sndIncoming} : std::vector<int>{});
    }
  }
}

// Each further ghost in one power period is worth 100 more than the last, so four give 100 + 200 +
// 300 + 400 = 1000.
TEST(Ghosts, FourGhostsEatenInOnePowerPeriod) {
  TProgram p;
  StartLevel(1);
  RemoveGhosts();
  PutHero(11, 7);
  p.PressKey(VK_DOWN);
  ASSERT_TRUE(p.RunUntilTrue([] { return Player.Row == 8; }));  // the power pill (11, 8)
  p.ReleaseKey(VK_DOWN);
  ASSERT_TRUE(Game.PowerMode);
  // Taken after the power pill has been eaten, so that its points do not count towards the ghosts.
  const uint16_t score = Game.Score;
  p.ClearSounds();
  for (int k = 1; k <= 4; ++k) {
    p.RunFor(500);
    PutGhost(k, 11, 8, 0, 1);  // onto the hero
    NextGameStep(p);
    EXPECT_TRUE(Ghosts[k].Eaten) << k;
    EXPECT_EQ(Game.GhostsEaten, k);
    // Each label in its own slot, still rising while the next ghost is eaten.
    EXPECT_EQ(ScorePopups[k].Label, k - 1);
    EXPECT_EQ(ScorePopups[k].X, 11 * 24);
    EXPECT_GT(ScorePopups[k].Timer, 0);
  }
  for (int k = 1; k <= 4; ++k) EXPECT_GT(ScorePopups[k].Timer, 1) << k;
  EXPECT_EQ(Game.Score, score + 1000);
  EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndXtra, sndXtra, sndXtra, sndXtra}));
  EXPECT_FALSE(Player.Caught);
  // Eaten ghosts are harmless eyes: nothing more happens while they overlap the hero.
  for (int k = 1; k <= 4; ++k) PutGhost(k, 11, 8, 0, 1).Eaten = true;
  CheckCollisions();
  EXPECT_EQ(Game.Score, score + 1000);
  EXPECT_FALSE(Player.Caught);
}

// The label stands at column times 24 and row times 24 minus 10, so row 5 gives 110 and row 0
// gives -10. Column 25 would give 600 and is limited to 592. A timer of 0 marks a free slot; when
// none is free, the smallest timer, the label shown longest, is replaced.
TEST(Ghosts, ScoreLabelPlaceAndSlot) {
  struct Case {
    const char* what;
    int col, row;
    uint16_t timers[7];  // slots 1..6 before the ghost is eaten
    int slot, x, y;
  } cases[] = {
      {"column 25 is pulled in", 25, 5, {}, 1, 592, 110},
      {"column 24 stays", 24, 5, {}, 1, 576, 110},
      {"column 0, row 0", 0, 0, {}, 1, 0, -10},
      {"row 15", 12, 15, {}, 1, 288, 350},
      {"the first free slot", 3, 3, {0, 40, 0, 60, 0, 80, 0}, 2, 72, 62},
      {"no free slot: the oldest", 3, 3, {0, 50, 30, 70, 10, 90, 20}, 4, 72, 62},
      {"no free slot: the first of the oldest", 3, 3, {0, 50, 10, 70, 10, 90, 20}, 2, 72, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProgram p;
    StartLevel(1);
    RemoveGhosts();
    for (int i = 1; i <= 6; ++i) {
      // Recognisable values, different for each slot, so that a write to the wrong slot shows up.
      // The label 5 also differs from the expected 2.
      ScorePopups[i] = {1000 + i, 1000 + i, c.timers[i], 5};
    }
    Game.PowerMode = true;
    // Two ghosts count as eaten already, which makes this one the third.
    Game.GhostsEaten = 2;
    PutHero(c.col, c.row);
    PutGhost(1, c.col, c.row, 1, 0);
    CheckCollisions();
    for (int i = 1; i <= 6; ++i) {
      const TScorePopup& s = ScorePopups[i];
      if (i == c.slot) {
        EXPECT_EQ(s.X, c.x);
        EXPECT_EQ(s.Y, c.y);
        EXPECT_EQ(s.Timer, 100);
        EXPECT_EQ(s.Label, 2);  // the third ghost of the period shows 300
      } else {
        EXPECT_EQ(s.X, 1000 + i) << "slot " << i << " untouched";
        EXPECT_EQ(s.Timer, c.timers[i]);
      }
    }
    EXPECT_EQ(Game.Score, 300);
  }
}

// Being eaten protects the hero from a ghost only during power mode. The hero eats the power pill
// at (2, 0), stays in contact with the ghost, and loses a life when the period ends.
TEST(Ghosts, AnEatenGhostOverlappingTheHeroCatchesItOnceTheHuntIsOver) {
  TProgram p;
  StartLevel(1, 4);
  RemoveGhosts();
  PutHero(3, 0);
  p.PressKey(VK_LEFT);
  ASSERT_TRUE(p.RunUntilTrue([] { return Player.Col == 2; }));
  p.ReleaseKey(VK_LEFT);
  // A ghost on the hero's cell facing the wall at (1, 0): standing on its cell facing a
  // blocked one, it never moves, so it overlaps the hero all the time.
  PutGhost(1, 2, 0, -1, 0);
  NextGameStep(p);
  ASSERT_TRUE(Ghosts[1].Eaten);
  // Half of the 10000 ms that power mode lasts on difficulty 4, so the overlap is observed well
  // before the end.
  p.RunFor(5000);
  EXPECT_TRUE(Game.PowerMode);
  EXPECT_EQ(Game.Lives, 3);
  EXPECT_FALSE(Player.Caught);
  p.ClearSounds();
  ASSERT_TRUE(p.RunUntilTrue([] { return !Game.PowerMode; }, 10000));
  // The tick that ended power mode or the next one: caught, a life gone.
  p.RunFor(48);
  EXPECT_EQ(Game.Lives, 2);
  EXPECT_EQ(p.SoundsPlayed().front(), sndIncoming);
}

TEST(Ghosts, TwoContactsInOneStepEndTheRoundOnce) {
  TProgram p;
  StartLevel(1);
  RemoveGhosts();
  PutHero(5, 0);
  PutGhost(1, 5, 0, 1, 0);
  PutGhost(2, 5, 0, -1, 0);
  p.ClearSounds();
  // Called directly so that exactly one step runs and both contacts fall into it. The end of the
  // round must follow after all ghosts have been checked, or the second contact would cost another
  // life or go unheard.
  GameStep();
  EXPECT_EQ(Game.Lives, 2);
  EXPECT_EQ(Game.Level, 1);
  EXPECT_TRUE(Game.Running);
  EXPECT_FALSE(Player.Caught) << "the next round has begun";
  // Two captures heard, then one end of round: RECO before the wipe and before the next round.
  EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndIncoming, sndIncoming, sndReco, sndReco}));
}
