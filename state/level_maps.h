// The eight built-in mazes and their per-level tables.
//
// LevelMaps holds raw codes until BuildLevelTiles rewrites every map in place into tile
// codes at start-up; from then on it is only read. Index = row * 26 + column.
#pragma once

#include <cstdint>

constexpr int kMapCols = 26, kMapRows = 16, kMapCells = kMapCols * kMapRows;
constexpr int kLevelCount = 8;  // the levels follow each other in a cycle

// Raw codes.
enum : uint8_t {
  rcPill = 0,
  rcWall = 1,
  rcFiller = 2,
  rcPowerPill = 5,
  rcHeroStart = 8,
  rcGhostStart = 9,
};
// Tile codes; 0..13 are wall pieces (connection mask = code + 1).
enum : uint8_t {
  tcPill = 14,
  tcFiller = 15,
  tcGhostStart = 16,
  tcHeroStart = 17,
  tcPowerPill = 24,
};

extern uint8_t LevelMaps[kLevelCount + 1][kMapCells];    // 1..8
extern const uint16_t LevelTimeLimits[kLevelCount + 1];  // 1..8, seconds
extern const uint8_t LevelTileSets[kLevelCount + 1];     // 1..8, tile-sheet row 1..4

// Puts the raw maps back (the program's start state; used by ResetProgramState).
void ResetLevelMaps();
