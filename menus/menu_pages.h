// The eleven hotspots, the main and settings pages, hover lighting and the settings marks.
#pragma once

#include <cstdint>

struct THotspot {
  int16_t X, Y, W, H;  // window coordinates
};

extern const THotspot Hotspots[12];         // 1..11
extern const uint8_t ItemsPerPage[3];       // 1..2
extern const char* const MenuLabels[3][9];  // [page 1..2][text 1..8], Windows-1252

// Runs on every tick from Timer1Timer, before GameTick.
void UpdateHover();
// Light and put out one hotspot 1..11; called only by UpdateHover.
void HighlightOn(uint8_t item);
void HighlightOff(uint8_t item);
// Mode 1: marks into the back buffer; mode 2: also copies the menu area to the window.
void DrawMenuMarks(uint8_t mode);
// The page's eight texts into the back buffer; called by PaintBackground.
void DrawMenuLabels(uint8_t page);
// Called by the options button, "zurück" and CheckHighScore (no high score made).
void ShowMainMenu();
// Called by "Einstellungen".
void ShowSettingsMenu();
