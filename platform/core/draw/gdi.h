// Drawing operations: 24-bit surfaces, raster copies, stretch copies, pen lines, fonts and text.
//
// Our own small stand-in for the graphics calls the game is written against. The game
// passes colours as COLORREF (0x00BBGGRR); surfaces store 0x00RRGGBB words and the top
// byte is always 0. Every copy clips against both surfaces. Text is 8-bit Windows-1252.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/draw/pixel_memory.h"

using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB) and back.
constexpr uint32_t PixelFromColorRef(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorRefFromPixel(uint32_t p) { return PixelFromColorRef(p); }

struct TRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Empty() const { return W <= 0 || H <= 0; }
};
TRect UnionRect(const TRect& a, const TRect& b);
TRect IntersectRect(const TRect& a, const TRect& b);

// A picture of 0x00RRGGBB pixels, row by row. Dirty collects the union of everything
// drawn since the last Clean(), so a backend can present only what changed.
//
// Every 8 x 8 block also carries a stamp: the number of the last change to its pixels,
// drawn from one counter that only grows, shared by all surfaces. A copy that finds
// its target and its source unchanged since it last made the same copy leaves the
// pixels alone, and a backend can tell which blocks changed since it last showed them.
// Everything drawn here keeps the stamps; pixels written straight into Pixels or Row()
// need a MarkDirty of their area, as they need it to be presented.
struct TSurface {
  int Width = 0, Height = 0;
  TPixels Pixels;
  TRect Dirty;

  static constexpr int kBlockShift = 3;  // 8-pixel blocks
  // A copy of a rectangle from another surface, as the last SRCCOPY into it made it.
  struct TCopy {
    const TSurface* Source = nullptr;  // only compared, never followed
    int SX = 0, SY = 0;
    uint64_t Stamp = 0;
  };

  TSurface() = default;
  TSurface(int w, int h) { SetSize(w, h); }
  // A copy or a moved surface is new content as far as anyone else knows: fresh
  // stamps, no remembered copies.
  TSurface(const TSurface& o);
  TSurface(TSurface&& o) noexcept;
  TSurface& operator=(const TSurface& o);
  TSurface& operator=(TSurface&& o) noexcept;
  // New size; the content is cleared to black (as a new bitmap would be).
  void SetSize(int w, int h);
  // New size keeping the overlapping top-left content; new pixels are black.
  void Resize(int w, int h);
  uint32_t Pixel(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
  uint32_t* Row(int y) { return Pixels.data() + size_t(y) * size_t(Width); }
  const uint32_t* Row(int y) const { return Pixels.data() + size_t(y) * size_t(Width); }
  // Pixels in r may have changed: they are presented and their blocks stamped anew.
  void MarkDirty(const TRect& r);
  void Clean() { Dirty = {}; }

  // The blocks: columns, rows, and the stamp of one. Without stamps (a surface whose
  // pixels were set up by hand) every block counts as changed at every look.
  int BlockCols() const { return (Width + (1 << kBlockShift) - 1) >> kBlockShift; }
  int BlockRows() const { return (Height + (1 << kBlockShift) - 1) >> kBlockShift; }
  bool HasStamps() const {
    return Width > 0 && Height > 0 && Stamps.size() == size_t(BlockCols()) * size_t(BlockRows()) &&
           Bands.size() == size_t(BlockRows()) && Pixels.size() == size_t(Width) * size_t(Height);
  }
  uint64_t BlockStamp(int bx, int by) const {
    return Stamps[size_t(by) * size_t(BlockCols()) + size_t(bx)];
  }
  // The largest stamp in a row of blocks: a row unchanged since a stamp needs one look.
  uint64_t BandStamp(int by) const { return Bands[size_t(by)]; }
  // A new number, larger than every stamp given out so far.
  static uint64_t NextStamp();
  // Gives the blocks of r (cut to the surface) the stamp; noted, r also joins the
  // recent writes.
  void StampBlocks(const TRect& r, uint64_t stamp, bool noted = true);
  // The recent writes: the parts of a written after the stamp since, appended to out.
  // False when some of them are no longer known (the block stamps still tell).
  bool WrittenSince(uint64_t since, const TRect& a, std::vector<TRect>& out) const;
  void NoteWrite(const TRect& r, uint64_t stamp);

  // Used by the raster copies: the copy that last filled the rectangle, if any.
  TCopy* FindCopy(const TRect& r);
  void RememberCopy(const TRect& r, const TCopy& c);

 private:
  std::vector<uint64_t> Stamps;
  std::vector<uint64_t> Bands;
  // Keyed by the rectangle; a bounded number, forgotten all at once when full. Kept in
  // the order first made, with the next one expected: a board is redrawn in the same
  // order every time, and then no lookup is needed.
  std::vector<std::pair<uint64_t, TCopy>> Copies;
  std::unordered_map<uint64_t, uint32_t> CopyIndex;
  size_t NextCopy = 0;
  // The last writes, oldest overwritten first; Floor is the newest stamp no longer in it.
  struct TWrite {
    TRect Area;
    uint64_t Stamp = 0;
  };
  static constexpr size_t kRecentWrites = 64;
  std::vector<TWrite> Recent;
  size_t RecentNext = 0;
  uint64_t RecentFloor = 0;
  void Renew();             // stamps for the size, every block stamped anew, no copy remembered
  void Restamp() noexcept;  // every block stamped anew in place, no copy remembered
};

// What a window has got of a form, told by the form's block stamps: per block the stamp
// it had when the window last got all of it, per row of blocks the row's stamp when the
// window got every block of the row (0: not known). A present need look only at the
// blocks whose stamps differ. For forms with stamps.
class TShownBlocks {
 public:
  // Keeps what is known if it is of this form at its size; else nothing is known.
  void Follow(const TSurface& form);
  void Forget();
  bool BandShown(const TSurface& form, int by) const {
    return FBands[size_t(by)] == form.BandStamp(by);
  }
  bool BlockShown(const TSurface& form, int bx, int by) const {
    return FBlocks[size_t(by) * size_t(form.BlockCols()) + size_t(bx)] == form.BlockStamp(bx, by);
  }
  // The window got the blocks bx0 .. bx1 - 1 of row by as they are now.
  void Got(const TSurface& form, int bx0, int bx1, int by);
  void GotAll(const TSurface& form);

 private:
  const TSurface* FForm = nullptr;
  std::vector<uint64_t> FBlocks, FBands;
};

struct TFont;
using HFONT = TFont*;

// A surface plus its drawing state, as a device context has: font, text colour,
// background mode, alignment, pen colour and current pen position.
struct TCanvas {
  TSurface* Surface = nullptr;
  HFONT Font = nullptr;  // nullptr: the stock font (a 12-pixel sans face)
  COLORREF TextColor = 0;
  int BkMode = 2;  // OPAQUE
  unsigned TextAlign = 0;
  COLORREF BkColor = 0xFFFFFF;
  COLORREF PenColor = 0;
  int PenX = 0, PenY = 0;

  TCanvas() = default;
  explicit TCanvas(TSurface* s) : Surface(s) {}
};
using HDC = TCanvas*;

enum TRasterOp : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  BLACKNESS = 0x00000042,
};

void BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, TRasterOp op);
// Stretch copy in the default mode: shrinking ANDs the dropped rows and columns into
// the kept ones, enlarging repeats pixels. Only SRCCOPY is used by the game.
void StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                TRasterOp op);

// Pen lines: a line covers its start pixel and not its end pixel; the end point
// becomes the current position.
void SetPenColor(HDC dc, COLORREF c);
void MoveTo(HDC dc, int x, int y);
void LineTo(HDC dc, int x, int y);

// Fonts.
enum : int {
  FW_THIN = 100,
  FW_LIGHT = 300,
  FW_NORMAL = 400,
  FW_BOLD = 700,
  FW_EXTRABOLD = 800,
  FW_HEAVY = 900,
};
enum : uint32_t {
  DEFAULT_CHARSET = 1,
  OUT_TT_PRECIS = 4,
  CLIP_LH_ANGLES = 16,
  PROOF_QUALITY = 2,
  DEFAULT_PITCH = 0,
  FF_DONTCARE = 0,
  FF_ROMAN = 16,
  FF_SWISS = 32,
  FF_MODERN = 48,
  FF_SCRIPT = 64,
  FF_DECORATIVE = 80,
};
// height < 0: character (em) height in pixels; height > 0: cell height; width: average
// character width in pixels (0 = natural); weight 100..900 (0 = 400).
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeout, uint32_t charset,
                  uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                  uint32_t pitchAndFamily, const char* faceName);
// Makes the font current on the canvas and returns the previous one.
HFONT SelectObject(HDC dc, HFONT font);
void DeleteObject(HFONT font);

// Text.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : unsigned {
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,  // horizontal (mask 6)
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24  // vertical (mask 24)
};
struct TSize {
  int cx = 0, cy = 0;
};
int SetBkMode(HDC dc, int mode);
unsigned SetTextAlign(HDC dc, unsigned flags);
COLORREF SetTextColor(HDC dc, COLORREF c);
void TextOutA(HDC dc, int x, int y, const char* text, int length);
inline void TextOutA(HDC dc, int x, int y, std::string_view s) {
  TextOutA(dc, x, y, s.data(), int(s.size()));
}
bool GetTextExtentPoint32A(HDC dc, const char* text, int length, TSize* size);
