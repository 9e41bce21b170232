// The top-ten table in memory.
#include "state/high_scores.h"

THighScoreEntry HighScores[kHighScorePlaces + 1];
