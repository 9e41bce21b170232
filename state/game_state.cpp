// The global game state.
#include "state/game_state.h"

#include "state/difficulty.h"

TGameState Game;

const uint16_t PowerDurations[5] = {Difficulties[0].PowerTime, Difficulties[1].PowerTime,
                                    Difficulties[2].PowerTime, Difficulties[3].PowerTime,
                                    Difficulties[4].PowerTime};
