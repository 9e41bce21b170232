// The global game state.
#include "state/game_state.h"

TGameState Game;
