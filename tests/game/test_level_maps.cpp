// The eight built-in mazes and their conversion into tile codes.
#include <gtest/gtest.h>

#include <cstring>
#include <queue>
#include <set>

#include "game/level_tiles.h"
#include "state/level_maps.h"
#include "tests/game/game_helpers.h"

namespace {

uint8_t Raw(int level, int col, int row) { return LevelMaps[level][row * kMapCols + col]; }

bool RawWall(int level, int col, int row) {
  return col >= 0 && col < kMapCols && row >= 0 && row < kMapRows && Raw(level, col, row) == rcWall;
}

// Connection mask with neighbours that stop at the row ends.
int RowBoundMask(int level, int col, int row) {
  return (RawWall(level, col, row - 1) ? 1 : 0) + (RawWall(level, col, row + 1) ? 2 : 0) +
         (RawWall(level, col - 1, row) ? 4 : 0) + (RawWall(level, col + 1, row) ? 8 : 0);
}

class LevelMapsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelMaps(); }
  void TearDown() override { ResetLevelMaps(); }
};

}  // namespace

TEST_F(LevelMapsTest, CountsOfEveryLevelFollowFromTheMaps) {
  struct Row {
    int pills, power, ghosts;
  } table[9] = {{},          {223, 4, 4}, {208, 5, 4}, {204, 4, 3}, {221, 4, 4},
                {219, 4, 4}, {169, 6, 6}, {167, 4, 4}, {159, 5, 6}};
  for (int level = 1; level <= 8; ++level) {
    int pills = 0, power = 0, ghosts = 0, heroes = 0;
    for (int i = 0; i < kMapCells; ++i) {
      const uint8_t c = LevelMaps[level][i];
      pills += c == rcPill || c == rcPowerPill || c == rcGhostStart;
      power += c == rcPowerPill;
      ghosts += c == rcGhostStart;
      heroes += c == rcHeroStart;
    }
    EXPECT_EQ(pills, table[level].pills) << "level " << level;
    EXPECT_EQ(power, table[level].power) << "level " << level;
    EXPECT_EQ(ghosts, table[level].ghosts) << "level " << level;
    EXPECT_EQ(heroes, 1) << "level " << level;
  }
}

TEST_F(LevelMapsTest, EveryWallHasOneToThreeWallNeighboursAndNoneAcrossARowSeam) {
  // The raw maps first: then the pieces the conversion chose, which must be those of a
  // rule that stops at the row ends (no wall meets another across the seam).
  int masks[9][kMapCells] = {};
  for (int level = 1; level <= 8; ++level)
    for (int i = 0; i < kMapCells; ++i) {
      const int col = i % kMapCols, row = i / kMapCols;
      if (!RawWall(level, col, row)) continue;
      masks[level][i] = RowBoundMask(level, col, row);
      const int n = __builtin_popcount(unsigned(masks[level][i]));
      EXPECT_GE(n, 1) << "level " << level << " cell " << col << "," << row;
      EXPECT_LE(n, 3) << "level " << level << " cell " << col << "," << row;
    }
  uint8_t raw[9][kMapCells];
  std::memcpy(raw, LevelMaps, sizeof raw);
  BuildLevelTiles();
  for (int level = 1; level <= 8; ++level)
    for (int i = 0; i < kMapCells; ++i)
      if (raw[level][i] == rcWall) {
        EXPECT_EQ(LevelMaps[level][i], masks[level][i] - 1) << "level " << level << " index " << i;
        EXPECT_LE(LevelMaps[level][i], 13) << "level " << level << " index " << i;
      }
}

TEST_F(LevelMapsTest, EverythingToEatIsReachableFromTheHeroStart) {
  for (int level = 1; level <= 8; ++level) {
    int start = -1;
    for (int i = 0; i < kMapCells; ++i)
      if (LevelMaps[level][i] == rcHeroStart) start = i;
    ASSERT_GE(start, 0);
    std::set<int> seen{start};
    std::queue<int> todo;
    todo.push(start);
    while (!todo.empty()) {
      const int i = todo.front();
      todo.pop();
      const int col = i % kMapCols, row = i / kMapCols;
      const int next[4][2] = {{col, row - 1}, {col, row + 1}, {col - 1, row}, {col + 1, row}};
      for (auto [c, r] : next) {
        if (c < 0 || c >= kMapCols || r < 0 || r >= kMapRows) continue;
        const uint8_t code = Raw(level, c, r);
        if (code == rcWall || code == rcFiller) continue;
        if (seen.insert(r * kMapCols + c).second) todo.push(r * kMapCols + c);
      }
    }
    for (int i = 0; i < kMapCells; ++i) {
      const uint8_t code = LevelMaps[level][i];
      if (code == rcPill || code == rcPowerPill || code == rcGhostStart) {
        EXPECT_TRUE(seen.count(i)) << "level " << level << " cell " << i % 26 << "," << i / 26;
      }
    }
  }
}

TEST(LevelMaps, StartUpLeavesTileCodes) {
  TProgram p;  // FormCreate converts the maps
  struct Case {
    int col, row;
    uint8_t code;
  } cases[] = {
      {0, 0, 7},   // wall with a wall to its right only
      {12, 4, 2},  // walls above and below; the filler to its right does not count
      {0, 12, tcHeroStart},
      {2, 0, tcPowerPill},
      {3, 0, tcPill},
      {13, 4, tcFiller},
      {6, 2, tcGhostStart},
      // One wall of every piece, by its connection mask - 1.
      {16, 3, 0},
      {24, 1, 1},
      {4, 2, 2},
      {1, 0, 3},
      {4, 3, 4},
      {10, 1, 5},
      {10, 5, 6},
      {12, 5, 8},
      {6, 3, 9},
      {6, 11, 10},
      {5, 1, 11},
      {6, 5, 12},
      {4, 1, 13},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LevelMaps[1][c.row * kMapCols + c.col], c.code) << c.col << "," << c.row;
}

TEST_F(LevelMapsTest, LeftAndRightNeighboursFollowStorageOrderAcrossRowSeams) {
  // Level 1 replaced by filler with a few walls: the last cell of row 1 and the first
  // of row 2 see each other as right and left neighbours; the first and the last cell
  // of the maze have no neighbour before or after them.
  uint8_t* map = LevelMaps[1];
  std::memset(map, rcFiller, kMapCells);
  map[51] = map[52] = rcWall;    // across the seam of rows 1 and 2
  map[0] = map[1] = rcWall;      // index 0: right only
  map[414] = map[415] = rcWall;  // index 415: left only
  map[26 * 5 + 7] = rcWall;      // an upper neighbour ...
  map[26 * 6 + 7] = rcWall;      // ... and a lower one, filler beside
  BuildLevelTiles();
  EXPECT_EQ(map[51], 7);  // right (8) - 1
  EXPECT_EQ(map[52], 3);  // left (4) - 1
  EXPECT_EQ(map[0], 7);
  EXPECT_EQ(map[1], 3);
  EXPECT_EQ(map[414], 7);
  EXPECT_EQ(map[415], 3);
  EXPECT_EQ(map[26 * 5 + 7], 1);  // down (2) - 1
  EXPECT_EQ(map[26 * 6 + 7], 0);  // up (1) - 1
  EXPECT_EQ(map[2], tcFiller);
  // The other levels were converted in the same call.
  EXPECT_EQ(LevelMaps[2][0], tcPowerPill);
}
