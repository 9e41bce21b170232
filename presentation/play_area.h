// The pictures, the play area's background and the copies of the back buffer to the
// window.
#pragma once

#include "state/game_state.h"

// Decodes the embedded pictures into the bitmaps raster copies read. Called once by
// FormCreate before any picture is used.
void PreparePictures();
// The play area's background and the menu panel into the back buffer, and for the main
// or the settings page that page's item texts. Copies nothing to the window. Called by
// FormCreate, the menu pages, the high-score screen and the help page.
void PaintBackground(TMenuPage page);
// The board area of the back buffer to the window; after each drawn game step.
void PresentBoard();
// The whole play area of the back buffer to the window.
void PresentPlayArea();
