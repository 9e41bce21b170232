// Setting up a round: the board's cell states, the pills, the start cells, the reveal.
#pragma once

#include <cstdint>

// Builds and draws the round of Game.Level and reveals it; returns with play on.
// Called by NewGame and by EndRound.
void StartRound();
// Puts the hero on its start cell; called by StartRound's cell loop.
void PlacePlayer(uint8_t col, uint8_t row);
