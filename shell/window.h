// The pictures, the background and the copies from the back buffer to the window.
#pragma once

#include <cstdint>

// Decodes the embedded pictures into the bitmaps raster copies read. Called once by
// FormCreate before any picture is used.
void PreparePictures();
// The play area's background and the menu panel into the back buffer, and for page 1 or
// 2 that page's item texts. Copies nothing to the window.
void PaintBackground(uint8_t page);
// The board area of the back buffer to the window; after each drawn game step.
void PresentBoard();
// The whole play area of the back buffer to the window.
void PresentPlayArea();
