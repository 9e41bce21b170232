// Placeholder until this subsystem lands: every call does nothing.
#include "game/hero.h"
TPlayer Player;
const uint8_t SpeedBonusByDifficulty[5] = {0, 2, 2, 1, 1};
TCellState CellAt(int8_t, int8_t) { return csBlocked; }
void EatCell(uint8_t, uint8_t) {}
void StepPlayer() {}
