// Placeholder until this subsystem lands: every call does nothing.
#include "menus/menu_pages.h"
const THotspot Hotspots[12] = {};
const uint8_t ItemsPerPage[3] = {0, 7, 8};
const char* const MenuLabels[3][9] = {};
void UpdateHover() {}
void HighlightOn(uint8_t) {}
void HighlightOff(uint8_t) {}
void DrawMenuMarks(uint8_t) {}
void DrawMenuLabels(uint8_t) {}
void ShowMainMenu() {}
void ShowSettingsMenu() {}
