// Placeholder until this subsystem lands: every call does nothing.
#include "highscores/screen.h"
const char* const DifficultyNames[5] = {"", "Training", "leicht", "schwer", "extrem"};
void DrawHighlightedText(HDC, uint16_t, uint16_t, COLORREF, const char*) {}
void ShowHighScores() {}
void CheckHighScore() {}
void EndNameEntry() {}
