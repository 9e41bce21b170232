// The pictures, the tiled background and the copies of the back buffer to the window.
#include "presentation/play_area.h"

#include <new>
#include <stdexcept>
#include <string>

#include "platform/core/system/messages.h"
#include "presentation/menu_panel.h"
#include "state/form.h"

void PreparePictures() {
  // Every picture is decoded once, in memory, straight into the bitmap raster copies
  // read. A broken one does not stop the others; the error names all that failed.
  static const int kOrder[] = {2, 3, 6, 15, 11, 12, 8, 9, 7, 10, 14};
  std::string failed;
  for (int n : kOrder) {
    auto* img = dynamic_cast<TImage*>(Form1->FindComponent("Image" + std::to_string(n)));
    if (!img) {
      failed += (failed.empty() ? "" : "; ") + TrFormat("Image{1} is missing", {std::to_string(n)});
      continue;
    }
    try {
      img->DecodePicture();
    } catch (const std::bad_alloc&) {
      failed += (failed.empty() ? "" : "; ") + std::string(Tr("out of memory"));
    } catch (const std::exception& e) {
      failed += (failed.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  // One line, however many failed.
  if (!failed.empty())
    throw std::runtime_error(TrFormat("the game's pictures could not be prepared: {1}", {failed}));
}

void PaintBackground(TMenuPage page) {
  HDC bb = BackBuffer();
  HDC tile = BackgroundTile();
  const int w = tile->Surface->Width, h = tile->Surface->Height;
  if (w <= 0 || h <= 0) return;  // no background picture: nothing to tile
  const int cols = BackBufferImage()->Width / w + 1;
  const int rows = (BackBufferImage()->Height - 65) / h + 1;
  for (int c = 0; c <= cols; ++c)
    for (int r = 0; r <= rows; ++r) BitBlt(bb, c * w, 65 + r * h, w, h, tile, 0, 0, SRCCOPY);
  // ANDing the tile over the tiled background darkens bands 21 pixels wide along the
  // four edges of the play area; the top one starts two rows into the black strip.
  for (int c = 0; c <= cols; ++c) {
    BitBlt(bb, c * w, 63, w, h / 3, tile, 0, 0, SRCAND);
    BitBlt(bb, c * w, rows * h - 8, w, h / 3, tile, 0, 0, SRCAND);
  }
  for (int r = 0; r <= rows; ++r) {
    BitBlt(bb, 0, 63 + r * h, w / 3, h, tile, 0, 0, SRCAND);
    BitBlt(bb, cols * w - 18, 63 + r * h, w / 3, h, tile, 0, 0, SRCAND);
  }
  BitBlt(bb, 160, 98, 300, 300, MenuPanel(), 0, 0, SRCCOPY);
  if (page != mpNone) DrawMenuLabels(page);
}

void PresentBoard() {
  // From x 4: the column left of the board goes with it, the board's last column does not.
  BitBlt(FormCanvas(), 7, 68, 624, 385, BackBuffer(), 4, 65, SRCCOPY);
}

void PresentPlayArea() {
  const TImage* img = BackBufferImage();
  BitBlt(FormCanvas(), img->Left, img->Top + 65, img->Width, img->Height - 65, BackBuffer(), 0, 65,
         SRCCOPY);
}
