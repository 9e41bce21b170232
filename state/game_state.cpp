// The global game state.
#include "state/game_state.h"

TGameState Game;

const uint16_t PowerDurations[5] = {0, 20000, 15000, 12000, 10000};
