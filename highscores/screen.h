// The high-score screen and naming a new entry in the hidden edit field.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

extern const char* const DifficultyNames[5];  // 1..4

// The text in white at (x - 1, y - 1), then in colour at (x, y).
void DrawHighlightedText(HDC canvas, uint16_t x, uint16_t y, COLORREF colour, const char* text);
void ShowHighScores();
// At the end of a game: the main menu, or a new entry and its name entry.
void CheckHighScore();
// Enter while the name field is enabled: ends the entry and saves. Called by GameTick.
void EndNameEntry();
