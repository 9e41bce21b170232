// Placeholder until this subsystem lands: every call does nothing.
#include "game/level_maps.h"
uint8_t LevelMaps[9][kMapCells];
const uint8_t WallNeighbourWeights[5] = {0, 1, 2, 4, 8};
const uint16_t LevelTimeLimits[9] = {0, 180, 210, 180, 170, 160, 170, 180, 190};
const uint8_t LevelTileSets[9] = {0, 3, 4, 2, 1, 2, 3, 4, 2};
void BuildLevelTiles() {}
void ResetLevelMaps() {}
