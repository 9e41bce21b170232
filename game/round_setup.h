// Setting up a round: the board's cell states, the pills, the start cells, the reveal.
#pragma once

#include <cstdint>

#include "game/level_maps.h"

enum TCellState : uint8_t {
  csEmpty = 0,
  csPill = 1,
  csPowerPill = 2,
  csBlocked = 100,
};

extern TCellState Board[kMapCells];

// Builds and draws the round of Game.Level and reveals it; returns with play on.
// Called by NewGame and by EndRound.
void StartRound();
// Puts the hero on its start cell; called by StartRound's cell loop.
void PlacePlayer(uint8_t col, uint8_t row);
