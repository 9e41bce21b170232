// Placeholder until this subsystem lands: every call does nothing.
#include "game/ghosts.h"
TGhost Ghosts[7];
TScorePopup ScorePopups[7];
const TDirection GhostDirections[5] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
void SpawnGhost(uint8_t, uint8_t, uint8_t) {}
void ResetGhostSpawns() {}
void StepGhosts() {}
void CheckCollisions() {}
