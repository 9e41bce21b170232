// Turning the mazes' raw codes into tile codes: the wall pieces and the other cells.
#pragma once

#include <cstdint>

extern const uint8_t WallNeighbourWeights[5];  // 1..4: up, down, left, right

// Converts all eight maps from raw codes to tile codes. Called once by FormCreate.
void BuildLevelTiles();
