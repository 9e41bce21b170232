// The high-score screen and naming a new entry in the hidden edit field.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/draw/gdi.h"

// The text in white at (x - 1, y - 1), then in colour at (x, y).
// Uses the canvas's current font, alignment and background mode.
void DrawHighlightedText(HDC canvas, uint16_t x, uint16_t y, COLORREF colour, const char* text);
void DrawHighlightedText(HDC canvas, uint16_t x, uint16_t y, COLORREF colour,
                         std::string_view text);
// The table screen into the back buffer, then to the window. Sets MenuPage to mpNone.
// Called by "Highscore", CheckHighScore and Edit1Change.
void ShowHighScores();
// At the end of a game (the last life lost): switches play off for good and, for a
// score good enough for the table, puts the new entry in its place, opens its name
// entry and shows the table: true. Any other score changes nothing more: false, and the
// caller shows the main menu.
bool CheckHighScore();
// Enter while the name field is enabled: ends the entry and saves. Called by GameTick;
// a failed save is raised to it after the entry has ended.
void EndNameEntry();
