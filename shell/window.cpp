// The pictures, the tiled background, the frame and the copies to the window.
#include "shell/window.h"

#include <stdexcept>
#include <string>

#include "menus/menu_pages.h"
#include "shell/form.h"
#include "shell/game_state.h"

void PreparePictures() {
  // Every picture is decoded once, in memory, straight into the bitmap raster copies
  // read. A broken one does not stop the others; the error names all that failed.
  static const int kOrder[] = {2, 3, 6, 15, 11, 12, 8, 9, 7, 10, 14};
  std::string failed;
  for (int n : kOrder) {
    auto* img = dynamic_cast<TImage*>(Form1->FindComponent("Image" + std::to_string(n)));
    if (!img) {
      failed += "\n  Image" + std::to_string(n) + " is missing";
      continue;
    }
    try {
      img->DecodePicture();
    } catch (const std::exception& e) {
      failed += std::string("\n  ") + e.what();
    }
  }
  if (!failed.empty()) throw std::runtime_error("the game's pictures could not be prepared:" + failed);
}

void PaintBackground(uint8_t page) {
  HDC bb = BackBuffer();
  HDC tile = &Form1->Image12->Canvas;
  const int w = Form1->Image12->Bitmap.Width, h = Form1->Image12->Bitmap.Height;
  if (w <= 0 || h <= 0) return;  // no background picture: nothing to tile
  const int cols = Form1->Image1->Width / w + 1;
  const int rows = (Form1->Image1->Height - 65) / h + 1;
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
  BitBlt(bb, 160, 98, 300, 300, &Form1->Image14->Canvas, 0, 0, SRCCOPY);
  if (page > 0) DrawMenuLabels(page);
}

void PresentBoard() {
  // From x 4: the column left of the board goes with it, the board's last column does not.
  BitBlt(FormCanvas(), 7, 68, 624, 385, BackBuffer(), 4, 65, SRCCOPY);
}

void PresentPlayArea() {
  const TImage* img = Form1->Image1;
  BitBlt(FormCanvas(), img->Left, img->Top + 65, img->Width, img->Height - 65, BackBuffer(), 0, 65,
         SRCCOPY);
}

void TForm1::FormPaint() {
  // One pixel outside the back buffer's frame: white top and left, grey bottom and right.
  HDC dc = Canvas();
  const int w = Width(), h = Height();
  MoveTo(dc, 1, h - 2);
  SetPenColor(dc, RGB(128, 128, 128));
  LineTo(dc, w - 2, h - 2);
  LineTo(dc, w - 2, 2);
  SetPenColor(dc, RGB(255, 255, 255));
  LineTo(dc, 2, 2);
  LineTo(dc, 2, h - 2);
  // A window brought back from the task bar repaints: that is what resumes play.
  Game.Hidden = false;
}
