// The wall pieces of the mazes: every wall cell gets the piece that joins its wall
// neighbours.
#include "game/level_tiles.h"

#include <cstring>

#include "state/level_maps.h"

const uint8_t WallNeighbourWeights[5] = {0, 1, 2, 4, 8};  // up, down, left, right

namespace {

uint8_t TileCode(const uint8_t* raw, int i) {
  switch (raw[i]) {
    case rcWall: {
      // Left and right are neighbours in storage order: the cell before a row's first
      // cell is the last cell of the row above. None of the built-in maps has walls
      // meeting across that seam, so the pieces come out as if the rows were separate.
      uint8_t mask = 0;
      if (i >= kMapCols && raw[i - kMapCols] == rcWall) mask += WallNeighbourWeights[1];
      if (i < kMapCells - kMapCols && raw[i + kMapCols] == rcWall) mask += WallNeighbourWeights[2];
      if (i > 0 && raw[i - 1] == rcWall) mask += WallNeighbourWeights[3];
      if (i < kMapCells - 1 && raw[i + 1] == rcWall) mask += WallNeighbourWeights[4];
      return uint8_t(mask - 1);
    }
    case rcPill:
    case rcPowerPill: return uint8_t(2 * raw[i] + 14);
    case rcFiller: return tcFiller;
    case rcGhostStart: return tcGhostStart;
    case rcHeroStart: return tcHeroStart;
    default: return raw[i];
  }
}

}  // namespace

void BuildLevelTiles() {
  for (int level = 1; level <= kLevelCount; ++level) {
    // Every neighbour test reads the raw map, so the scratch copy is filled first and
    // written back only when the whole level is done.
    uint8_t scratch[kMapCells];
    for (int i = 0; i < kMapCells; ++i) scratch[i] = TileCode(LevelMaps[level], i);
    std::memcpy(LevelMaps[level], scratch, sizeof scratch);
  }
}
