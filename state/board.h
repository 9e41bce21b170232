// The board of the round being played: what each cell holds now.
#pragma once

#include <cstdint>

#include "state/level_maps.h"

enum TCellState : uint8_t {
  csEmpty = 0,
  csPill = 1,
  csPowerPill = 2,
  csBlocked = 100,
};

// Index = row * 26 + column, as in LevelMaps. Built by StartRound from the level's map.
extern TCellState Board[kMapCells];
