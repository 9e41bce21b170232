// The figures' records.
#include "state/figures.h"

TPlayer Player;
TGhost Ghosts[kGhostSlots + 1];
TScorePopup ScorePopups[kScoreLabelSlots + 1];

const uint8_t SpeedBonusByDifficulty[5] = {0, 2, 2, 1, 1};
