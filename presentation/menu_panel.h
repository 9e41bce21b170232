// The menu panel and the title-bar buttons: the eleven hotspots, the pages' texts, the
// lit buttons and studs, and the settings marks.
#pragma once

#include <cstdint>

#include "state/game_state.h"

constexpr int kHotspotCount = 11;  // 1..3 the title-bar buttons, 4..11 the studs

struct THotspot {
  int16_t X, Y, W, H;  // window coordinates
};

extern const THotspot Hotspots[kHotspotCount + 1];       // 1..11
extern const uint8_t ItemsPerPage[3];                    // by page 1..2
extern const char* const MenuLabels[3][kMenuItems + 1];  // [page 1..2][text 1..8], Windows-1252

// Whether DrawMenuMarks shows what it drew: the settings commands show it at once, a
// page being built is shown whole when it is done.
enum TMarkMode : uint8_t { mmBackBufferOnly = 1, mmShow = 2 };

// Light and put out one hotspot 1..11; called only by UpdateHover.
void HighlightOn(uint8_t item);
void HighlightOff(uint8_t item);
// The check marks of items 4..11 into the back buffer; with mmShow it also copies the
// menu area to the window.
void DrawMenuMarks(TMarkMode mode);
// The page's eight texts into the back buffer; called by PaintBackground.
void DrawMenuLabels(TMenuPage page);
