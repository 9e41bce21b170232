// Placeholder until this subsystem lands: every call does nothing.
#include "game/round_setup.h"
TCellState Board[kMapCells];
void StartRound() {}
void PlacePlayer(uint8_t, uint8_t) {}
