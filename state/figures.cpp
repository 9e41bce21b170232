// The figures' records.
#include "state/figures.h"

TPlayer Player;
TGhost Ghosts[kGhostSlots + 1];
TScorePopup ScorePopups[kScoreLabelSlots + 1];
