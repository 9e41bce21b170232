// The hero: the board lookup, movement under the arrow keys, eating.
#pragma once

#include <cstdint>

#include "state/board.h"

// The board cell at 1-based column 1..26 and row 1..16; csBlocked outside the maze.
TCellState CellAt(int8_t col, int8_t row);
// Eats what lies in cell (col, row), 0-based.
void EatCell(uint8_t col, uint8_t row);
// One game step of the hero: the end-of-round checks, then the movement. Called by
// TakeGameStep after StepGhosts. True when the step ended the game (the last life was
// lost): the hero did not move, and the caller shows what follows a game.
bool StepPlayer();
