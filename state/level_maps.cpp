// The eight built-in mazes, typed in as pictures, and the tables that go with them.
//
// Each grid row is one string of 26 characters, top row first:
//   X wall   = filler   . pill   o power pill   P hero start   G ghost start (with a pill)
// The grids become raw codes at compile time (a wrong row length or character does not
// compile); LevelMaps starts out as a copy of them, which the game turns into tile codes at
// start-up.
#include "state/level_maps.h"

#include <array>
#include <cstring>

// Turns the drawn mazes into numeric maps and keeps a pristine copy beside the working one. While
// compiling, GridsWellFormed checks each row, then MakeRawMaps translates the pictures through
// RawCode into the constant kRawMaps. At run time ResetLevelMaps copies that constant over
// LevelMaps, once during static initialisation and again whenever it is called. Levels count from
// 1 in all these tables, so entry 0 is only a placeholder. LevelMaps is writable shared state
// whose cells mean raw codes or tile codes depending on whether BuildLevelTiles has run since the
// last copy.
uint8_t LevelMaps[kLevelCount + 1][kMapCells];

// clang-format off
const uint16_t LevelTimeLimits[kLevelCount + 1] = {0, 180, 210, 180, 170, 160, 170, 180, 190};
// The values count sheet rows from 1, while pixel rows count from 0: level 1 has 3, the green set,
// whose cells start at pixel row 50 because cells are 25 high.
const uint8_t LevelTileSets[kLevelCount + 1] = {0, 3, 4, 2, 1, 2, 3, 4, 2};  // 1 orange 2 blue 3 green 4 yellow
// clang-format on

namespace {

using TGrid = std::array<const char*, kMapRows>;

// clang-format off
constexpr TGrid kGrids[kLevelCount + 1] = {
    {},
    // Level 1
    {"XXo......................o",
     "...XXXX.XXX.XXXXXXXXXXX.X.",
     "XX..X.G...X.....X.G.....X.",
     "...XX.XXX.X.XXX.X.XXXXXXX.",
     "XX....X...X.X=X.....X.X...",
     "...XXXXX.XX.XXX.X.X.X.X.X.",
     "XX.X=X=X..X.....X.X...X.X.",
     "...XXXXXX.X.XXX.X.X.XXX.X.",
     ".X....X...XoX=X.X.X.X...X.",
     "XX.XX.X.XXX.X=X.X.X.X.X.X.",
     ".X..X.X.....X=X.X.X.X.X.X.",
     ".X.XX.XXX.X.XXX.X.....X...",
     "P...X.X...X.....XX.XXXX.XX",
     ".X.XX.XX.XXXXX.XXX.XXX...X",
     ".X.X..G......X.X.X.G...X.X",
     "...X.XXXXXXX.......XXX.X.o"},
    // Level 2
    {"o....XXX..G..............o",
     ".XXX.....XXXXXXXXXXXXXX.XX",
     ".X=X.XXX........X.........",
     ".XXX.X=X.XXX.XX...XX.X.XX.",
     ".....X=X...X.XXoX....X.XX.",
     ".XXX.X=X.X.X.XX.X.XXXX.XX.",
     ".X=X.X=X.X.X.XX.X....X.X..",
     ".XXX.X=X.X...G..X.X.XX...X",
     "..G..X=X.X.XXXXXXXX.XXXX.X",
     ".XXX.XXX.X..........X=XP.X",
     ".X=X.....X.X.XXX.XXXX=X.XX",
     ".XXX.XXX...X.X..G...X=X...",
     ".....X=XXX.X.X.XXXX.XXXXX.",
     ".XXX.XXX...X.X............",
     ".X=X.....XXX.XXX.XXXXXXXX.",
     ".XXX.XXX.o.......X======Xo"},
    // Level 3
    {"o........................o",
     ".XXXX.XXXXXXXXXXXXXXXXX.X.",
     ".X............P.........X.",
     ".X.XX.XXX.XXXXX.XXXXXXX.X.",
     ".X.XX.X=X.X===X.X=====X.X.",
     "......X=X.X===X.X=====X.X.",
     "XXXXX.XXX.XXXXX.XXXXXXX.X.",
     "====X.X...X....G......X...",
     "XXXXX...X.X.X.X.X.X.X.XXX.",
     "......X.X.X.X.X.X.X.X.....",
     ".XX.XXX.X.XG...o...GX.X.XX",
     ".XX.XXXXX.XXXXXXXXXXX.X...",
     ".XX.X...............X.XXX.",
     ".XX...XXXXXXXXXXXXX...XX..",
     ".XX.X...............X....X",
     "o...XXXXXXXXXXXXXXXXXXXXXX"},
    // Level 4
    {"o........................o",
     ".X.X.XXX.XXXXXXXX.XXX.X.X.",
     ".X.X.X=X..........X=X.X.X.",
     ".X.X.XXX.XXXXXXXX.XXX.X.X.",
     ".X.X.X..............X.X.X.",
     "...X.X.XXXXX.XXXXXX.X.X...",
     "XXXX...X..G....G....X.XXXX",
     "===X.X.X.XXXXXXXX.X.X.X===",
     "===X.X.X.XXXXXXXX.X.X.X===",
     "XXXX.X....G....G..X...XXXX",
     "...X.X.XXXXXX.XXXXX.X.X...",
     ".X.X.X..............X.X.X.",
     ".X.X.XXX.XXXXXXXX.XXX.X.X.",
     ".X.X.X=X.....P....X=X.X.X.",
     ".X.X.XXX.XXXXXXXX.XXX.X.X.",
     "o........................o"},
    // Level 5
    {"..........................",
     ".XX.XX.XXXXXXXXXXXX.XX.XX.",
     ".Xo..X.X=X......X=X.X..oX.",
     ".X.X.X.XXX.XXXX.XXX.X.X.X.",
     ".X.X.X..G..X==X..G..X.X.X.",
     ".X.X.X.XXX.XXXX.XXX.X.X.X.",
     "...X...X=X......X=X...X...",
     ".X.X.X.X=XXXXXXXX=X.X.X.X.",
     ".X.X.X.X=XXXXXXXX=X.X.X.X.",
     "...X...X=X......X=X...X...",
     ".X.X.X.XXX.XXXX.XXX.X.X.X.",
     ".X.X.X..G..X==X..G..X.X.X.",
     ".X.X.X.XXX.XXXX.XXX.X.X.X.",
     ".X..oX.X=X..P...X=X.Xo..X.",
     ".XX.XX.XXXXXXXXXXXX.XX.XX.",
     ".........................."},
    // Level 6
    {"o...X================X...o",
     ".XX.XXXXXXXXXXXXXXXXXX.XX.",
     ".XX....................XX.",
     ".XX.XX.XXXXX.XXXXXX.XX.XX.",
     ".G..XX.X=XXX.XXXX=X.XX..G.",
     ".XX.XX.X=X..o...X=X.XX.XX.",
     ".XX.XX.X=X.XXXX.XXX.XX.XX.",
     ".XX.XX.XXX.X==X....G...XX.",
     ".XX...G....X==X.XXX.XX.XX.",
     ".XX.XX.XXX.XXXX.X=X.XX.XX.",
     ".XX.XX.X=X...o..X=X.XX.XX.",
     ".G..XX.X=XXXX.XXX=X.XX..G.",
     ".XX.XX.XXXXXX.XXXXX.XX.XX.",
     ".XX..........P.........XX.",
     ".XX.XXXXXXXXXXXXXXXXXX.XX.",
     "o...X================X...o"},
    // Level 7
    {"o..X=======X........XX....",
     ".X.X=XXXXXXX.XXXXXX.XX.XX.",
     ".X.XXX..P....X====X.XX.XX.",
     ".......XXXXX.XXXX=X...o...",
     ".XXXXXXX=X......X=XXXX.XX.",
     ".XXXXXXXXX.XXXX.XXXXXX.XX.",
     "....G......X==X.......G...",
     "XX.XXX.XXX.XXXX.XXXXXX.XXX",
     "=X.X=X.X=X..G...X====X.X==",
     "=X.X=X.X=XXXXXX.X====X.X==",
     "XX.XXX.XXXXXXXX.XXXX=X.X==",
     "......o............X=X.X==",
     ".XX.XX.XXXXXXXXXXX.X=X.X==",
     ".......XXXXXXXXXXX.X=X.X==",
     ".XX.XX.....G.......XXX.X==",
     ".......XXXXXXXXXXX....oX=="},
    // Level 8
    {"o........G.............X==",
     ".XXXXXXXX.XXX.XXXXXXXX.XXX",
     ".XXXXXX=X.X=X.XX......G...",
     "...P..X=X.XXX.XX.XXXXXXXX.",
     ".XXXX.X=Xo.G..XX.X======X.",
     ".X=XX.XXX.XXX.XX.X======X.",
     ".X=X......X=X.XX.XXXXXXXX.",
     ".X=X.XXXX.X=X...o.....G...",
     ".X=X.X==X.X=X.XXXXXXXX.XXX",
     ".X=X.X==X.X=X.X======X.X==",
     ".XXX.XXXX.X=X.XXXXX==X.X==",
     "....G.....X=X.G...X==X.X==",
     ".XXX.XXXX.XXX.XXX.X==X.X==",
     ".X=X.X==X.....X=X.X==X.X==",
     ".XXX.X==XXXXX.XXX.XXXX.XXX",
     "o....X======X............o"},
};
// clang-format on

// 255 marks a character that is not part of the grid alphabet.
constexpr uint8_t RawCode(char c) {
  // Blank space in a picture is not a pill: a space falls through to 255 and is rejected. 255
  // works as the marker because no raw code uses it.
  switch (c) {
    case 'X': return rcWall;
    case '=': return rcFiller;
    case '.': return rcPill;
    case 'o': return rcPowerPill;
    case 'P': return rcHeroStart;
    case 'G': return rcGhostStart;
    default: return 255;
  }
}

using TRawMaps = std::array<std::array<uint8_t, kMapCells>, kLevelCount + 1>;

// Has to stay constexpr so that the assertion below can run it while compiling. Level 0 is skipped
// because its rows are null pointers. A level with too few rows also leaves null pointers, and
// reading through one is not allowed in a constant expression, so that mistake stops the build
// too.
constexpr bool GridsWellFormed() {
  for (int level = 1; level <= kLevelCount; ++level)
    for (int row = 0; row < kMapRows; ++row) {
      const char* s = kGrids[level][row];
      int n = 0;
      // Counting to the terminator instead of to 26 catches both errors: a row of 25 characters
      // ends with n at 25, one of 27 with n at 27, and either fails the comparison below.
      for (; s[n] != '\0'; ++n)
        if (RawCode(s[n]) == 255) return false;
      if (n != kMapCols) return false;
    }
  return true;
}
static_assert(GridsWellFormed(), "every grid row holds 26 cells of X = . o P G");

// Relies on the assertion above, since it reads exactly 26 characters per row without looking for
// the terminator. The result starts zeroed, so the unused level 0 holds nothing but 0, which
// equals rcPill. As an example, the first G of level 1 is in row 2, column 6, and becomes code 9
// at index 2 * 26 + 6 = 58.
constexpr TRawMaps MakeRawMaps() {
  TRawMaps maps{};
  for (int level = 1; level <= kLevelCount; ++level)
    for (int row = 0; row < kMapRows; ++row)
      for (int col = 0; col < kMapCols; ++col)
        maps[level][row * kMapCols + col] = RawCode(kGrids[level][row][col]);
  return maps;
}
// Being a compile-time constant, this is complete before any run-time initialiser starts, so the
// copy made for kRawMapsLoaded cannot find it half built.
constexpr TRawMaps kRawMaps = MakeRawMaps();

// LevelMaps holds the raw maps from before main() on, as an initialised table would.
const bool kRawMapsLoaded = (ResetLevelMaps(), true);

}  // namespace

// After this call the maps must go through BuildLevelTiles again before they are read as tile
// codes, because the two numberings overlap: a raw power pill is 5, which as a tile code is a wall
// piece with connection mask 6.
void ResetLevelMaps() {
  // Starts at 0, unlike the loops above, so the placeholder level is restored as well and the
  // whole array matches its start state.
  for (int level = 0; level <= kLevelCount; ++level)
    std::memcpy(LevelMaps[level], kRawMaps[level].data(), kMapCells);
}
