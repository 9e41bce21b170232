// Placeholder until this subsystem lands: every call does nothing.
#include "highscores/table.h"
THighScoreEntry HighScores[11];
const char* const DefaultHighScoreNames[11] = {};
const uint8_t NameShiftStart = 0;
void LoadHighScores() {}
void SaveHighScores() {}
