// The hero: its record, the board lookup, movement under the arrow keys, eating.
#pragma once

#include <cstdint>

#include "game/round_setup.h"

struct TPlayer {
  uint8_t Col;         // 0..25, the cell the hero is in or is leaving
  uint8_t Row;         // 0..15
  int8_t DirX;         // -1, 0, +1
  int8_t DirY;
  int8_t OffsetX;      // pixels travelled from the cell, signed like the direction
  int8_t OffsetY;
  uint8_t SpeedBonus;  // the difficulty's share of the speed, one more in power mode
  uint8_t Facing;      // 0 up, 1 right, 2 down, 3 left: the last completed cell step
  bool Caught;
};

extern TPlayer Player;
extern const uint8_t SpeedBonusByDifficulty[5];  // 1..4

// The board cell at 1-based column 1..26 and row 1..16; csBlocked outside the maze.
TCellState CellAt(int8_t col, int8_t row);
// Eats what lies in cell (col, row), 0-based.
void EatCell(uint8_t col, uint8_t row);
// One game step of the hero: the end-of-round checks, then the movement. Called by
// GameTick after StepGhosts.
void StepPlayer();
