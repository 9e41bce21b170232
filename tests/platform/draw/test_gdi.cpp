// Drawing operations: raster copies, stretch copies, pen lines, fonts and text.
// Only on Linux: reads the fonts' tables with FreeType.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/core/draw/font_cache.h"
#include "platform/core/draw/gdi.h"
#include "platform/core/draw/png_file.h"

namespace {

// ---------------------------------------------------------------------------------------
// Helpers

TSurface Filled(int w, int h, uint32_t pixel) {
  TSurface s(w, h);
  std::fill(s.Pixels.begin(), s.Pixels.end(), pixel);
  s.Clean();
  return s;
}

// Every pixel different, so a misplaced copy always shows.
TSurface Numbered(int w, int h, uint32_t base) {
  TSurface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Row(y)[x] = (base + uint32_t(y) * 256 + uint32_t(x)) & 0xFFFFFF;
  s.Clean();
  return s;
}

bool SameRect(const TRect& a, const TRect& b) {
  if (a.Empty() && b.Empty()) return true;
  return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
}
std::string Str(const TRect& r) {
  return "{" + std::to_string(r.X) + "," + std::to_string(r.Y) + "," + std::to_string(r.W) + "," +
         std::to_string(r.H) + "}";
}

// The bounding box of the pixels that differ between two surfaces of one size.
TRect ChangedBox(const TSurface& before, const TSurface& after) {
  TRect box{};
  for (int y = 0; y < after.Height; ++y)
    for (int x = 0; x < after.Width; ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) box = UnionRect(box, {x, y, 1, 1});
  return box;
}
TRect InkBox(const TSurface& s, uint32_t background) {
  return ChangedBox(Filled(s.Width, s.Height, background), s);
}
// The box of the pixels at least half covered by white text on black.
TRect HalfInkBox(const TSurface& s) {
  TRect box{};
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x)
      if ((s.Pixel(x, y) & 0xFF) >= 128) box = UnionRect(box, {x, y, 1, 1});
  return box;
}
// Total coverage: the sum over all pixels of how far they moved from the background.
long Ink(const TSurface& s, uint32_t background) {
  long sum = 0;
  for (uint32_t p : s.Pixels)
    for (int sh = 0; sh <= 16; sh += 8)
      sum += std::abs(int((p >> sh) & 0xFF) - int((background >> sh) & 0xFF));
  return sum;
}

// A font for one test; deleted when it goes out of scope.
struct TTestFont {
  HFONT Font;
  explicit TTestFont(int height, int width = 0, int weight = FW_NORMAL,
                     const char* face = "DejaVu Sans", bool italic = false, bool underline = false,
                     bool strikeout = false, uint32_t family = FF_DONTCARE)
      : Font(CreateFontA(height, width, 0, 0, weight, italic, underline, strikeout, DEFAULT_CHARSET,
                         OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, family, face)) {}
  ~TTestFont() { DeleteObject(Font); }
  TFontEntry& Entry() const { return FontEntryOf(Font); }
};

// Draws one text on a fresh black surface and returns the surface.
TSurface Render(HFONT font, const std::string& text, int x, int y, unsigned align = TA_LEFT,
                int w = 400, int h = 120) {
  TSurface s(w, h);
  s.Clean();
  TCanvas c(&s);
  SelectObject(&c, font);
  SetBkMode(&c, TRANSPARENT);
  SetTextAlign(&c, align);
  SetTextColor(&c, RGB(255, 255, 255));
  TextOutA(&c, x, y, text);
  return s;
}

int ExtentWidth(HFONT font, const std::string& text) {
  TCanvas c;
  SelectObject(&c, font);
  TSize size;
  EXPECT_TRUE(GetTextExtentPoint32A(&c, text.data(), int(text.size()), &size));
  return size.cx;
}

// Values read straight from a font file, to check the metrics against.
struct TFontTables {
  int UnitsPerEm = 0, WinAscent = 0, WinDescent = 0, AvgCharWidth = 0;
};
TFontTables ReadTables(const std::string& file) {
  TFontTables t;
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return t;
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    t.UnitsPerEm = face->units_per_EM;
    if (os2) {
      t.WinAscent = os2->usWinAscent;
      t.WinDescent = os2->usWinDescent;
      t.AvgCharWidth = os2->xAvgCharWidth;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return t;
}
int Scaled(int units, int ppem, int upem) {
  return int((long(units) * ppem * 2 + upem) / (2L * upem));
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// ---------------------------------------------------------------------------------------
// Rectangles and surfaces

TEST(Rects, UnionAndIntersection) {
  struct TCase {
    TRect A, B, Union, Intersection;
  };
  const TCase cases[] = {
      {{0, 0, 4, 4}, {2, 2, 4, 4}, {0, 0, 6, 6}, {2, 2, 2, 2}},
      {{0, 0, 2, 2}, {5, 5, 1, 1}, {0, 0, 6, 6}, {}},  // apart: no intersection
      {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 0, 4, 2}, {}},  // touching edges do not overlap
      {{}, {3, 4, 5, 6}, {3, 4, 5, 6}, {}},            // an empty rect adds nothing
      {{3, 4, 0, 9}, {1, 1, 1, 1}, {1, 1, 1, 1}, {}},
      {{-3, -3, 10, 10}, {0, 0, 2, 2}, {-3, -3, 10, 10}, {0, 0, 2, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Str(c.A) + " " + Str(c.B));
    EXPECT_TRUE(SameRect(UnionRect(c.A, c.B), c.Union)) << Str(UnionRect(c.A, c.B));
    EXPECT_TRUE(SameRect(UnionRect(c.B, c.A), c.Union));
    EXPECT_TRUE(SameRect(IntersectRect(c.A, c.B), c.Intersection)) << Str(IntersectRect(c.A, c.B));
  }
}

TEST(Surface, ResizeKeepsTheOverlapAndBlackensTheRest) {
  TSurface s = Numbered(4, 3, 0x100000);
  const TSurface old = s;
  s.Resize(6, 2);
  ASSERT_EQ(s.Pixels.size(), 12u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(s.Pixel(x, y), x < 4 ? old.Pixel(x, y) : 0u) << x << "," << y;
  EXPECT_TRUE(SameRect(s.Dirty, {0, 0, 6, 2}));
  s.SetSize(3, 3);
  EXPECT_TRUE(std::all_of(s.Pixels.begin(), s.Pixels.end(), [](uint32_t p) { return p == 0; }));
}

// A size whose pixels cannot be had: the allocation fails, and the surface stays as it
// was instead of claiming pixels it does not have (every later copy would then write
// past its end).
TEST(Surface, ASizeThatCannotBeAllocatedLeavesTheSurfaceAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports a failed allocation of this size instead of raising it";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reports a failed allocation of this size instead of raising it";
#endif
#endif
  TSurface s = Numbered(4, 3, 0x100000);
  const TSurface old = s;
  EXPECT_THROW(s.SetSize(1 << 30, 1 << 30), std::bad_alloc);
  EXPECT_EQ(s.Width, 4);
  EXPECT_EQ(s.Height, 3);
  EXPECT_EQ(s.Pixels, old.Pixels);
}

// ---------------------------------------------------------------------------------------
// BitBlt

TEST(BitBlt, RasterOperationsOnPixelValues) {
  struct TCase {
    TRasterOp Op;
    uint32_t Dst, Src, Result;
  };
  const TCase cases[] = {
      {SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},
      {SRCCOPY, 0xFFFFFF, 0x000000, 0x000000},
      {SRCPAINT, 0x0F0F00, 0x00F0F0, 0x0FFFF0},
      {SRCPAINT, 0x123456, 0x000000, 0x123456},  // black in the source leaves the target
      {SRCPAINT, 0x808080, 0x7F7F7F, 0xFFFFFF},
      {SRCAND, 0xFF00FF, 0x0F0F0F, 0x0F000F},
      {SRCAND, 0x123456, 0xFFFFFF, 0x123456},  // white in the source leaves the target
      {SRCAND, 0xABCDEF, 0x000000, 0x000000},
      {BLACKNESS, 0xABCDEF, 0x123456, 0x000000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "op " << c.Op << " dst " << c.Dst << " src " << c.Src);
    TSurface dst = Filled(5, 4, c.Dst), src = Filled(3, 2, c.Src);
    TCanvas d(&dst), s(&src);
    BitBlt(&d, 1, 1, 3, 2, &s, 0, 0, c.Op);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(dst.Pixel(x, y), inside ? c.Result : c.Dst) << x << "," << y;
      }
    EXPECT_TRUE(SameRect(dst.Dirty, {1, 1, 3, 2})) << Str(dst.Dirty);
  }
}

TEST(BitBlt, BlacknessNeedsNoSource) {
  TSurface dst = Filled(4, 4, 0x777777);
  TCanvas d(&dst);
  BitBlt(&d, -1, 2, 3, 9, nullptr, 0, 0, BLACKNESS);
  EXPECT_EQ(dst.Pixel(0, 3), 0u);
  EXPECT_EQ(dst.Pixel(1, 2), 0u);
  EXPECT_EQ(dst.Pixel(2, 2), 0x777777u);
  EXPECT_EQ(dst.Pixel(0, 1), 0x777777u);
  EXPECT_TRUE(SameRect(dst.Dirty, {0, 2, 2, 2})) << Str(dst.Dirty);
}

// Clipping against both surfaces: a copy changes exactly the pixels whose target lies on
// the target surface and whose source lies on the source surface.
TEST(BitBlt, ClipsAtEveryEdgeOfBothSurfaces) {
  struct TCase {
    const char* What;
    int X, Y, W, H, SX, SY;
  };
  const TCase cases[] = {
      {"inside", 1, 1, 3, 2, 0, 0},
      {"target left of the target", -2, 1, 4, 2, 0, 0},
      {"target above the target", 1, -2, 3, 4, 0, 0},
      {"target past the right edge", 4, 1, 5, 2, 0, 0},
      {"target past the bottom edge", 1, 3, 3, 5, 0, 0},
      {"target around the whole target", -3, -3, 20, 20, 0, 0},
      {"source left of the source", 1, 1, 3, 2, -2, 0},
      {"source above the source", 1, 1, 3, 3, 0, -2},
      {"source past the right of the source", 0, 0, 6, 2, 2, 0},
      {"source past the bottom of the source", 0, 0, 2, 5, 0, 1},
      {"both origins negative", -1, -2, 5, 5, -2, -1},
      {"entirely off the target", 7, 0, 3, 3, 0, 0},
      {"entirely off the source", 0, 0, 3, 3, 4, 0},
      {"empty", 1, 1, 0, 3, 0, 0},
      {"negative size", 3, 3, -2, -2, 0, 0},
  };
  for (TRasterOp op : {SRCCOPY, SRCPAINT, SRCAND}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.What << ", op " << std::hex << op);
      TSurface dst = Numbered(6, 5, 0x400000), src = Numbered(4, 3, 0x0A0A0A);
      const TSurface before = dst;
      TCanvas d(&dst), s(&src);
      BitBlt(&d, c.X, c.Y, c.W, c.H, &s, c.SX, c.SY, op);
      TRect written{};
      for (int y = 0; y < dst.Height; ++y)
        for (int x = 0; x < dst.Width; ++x) {
          int u = x - c.X + c.SX, v = y - c.Y + c.SY;
          bool hit = x >= c.X && x < c.X + c.W && y >= c.Y && y < c.Y + c.H && u >= 0 && v >= 0 &&
                     u < src.Width && v < src.Height;
          uint32_t o = before.Pixel(x, y), sp = hit ? src.Pixel(u, v) : 0;
          uint32_t want = !hit ? o : op == SRCCOPY ? sp : op == SRCPAINT ? (o | sp) : (o & sp);
          EXPECT_EQ(dst.Pixel(x, y), want) << x << "," << y;
          if (hit) written = UnionRect(written, {x, y, 1, 1});
        }
      EXPECT_TRUE(SameRect(dst.Dirty, written)) << Str(dst.Dirty) << " want " << Str(written);
    }
  }
}

// A copy within one surface reads the source as it was before the copy, whatever the
// direction of the overlap.
TEST(BitBlt, OverlappingCopyWithinOneSurface) {
  const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}, {3, -1}};
  for (TRasterOp op : {SRCCOPY, SRCPAINT, SRCAND}) {
    for (auto& sh : shifts) {
      SCOPED_TRACE(testing::Message()
                   << "shift " << sh[0] << "," << sh[1] << " op " << std::hex << op);
      TSurface s = Numbered(12, 10, 0x230000);
      TSurface expected = s;
      const TSurface snapshot = s;
      TCanvas c(&s), e(&expected), snap(const_cast<TSurface*>(&snapshot));
      BitBlt(&c, 3 + sh[0], 3 + sh[1], 6, 5, &c, 3, 3, op);
      BitBlt(&e, 3 + sh[0], 3 + sh[1], 6, 5, &snap, 3, 3, op);
      EXPECT_EQ(s.Pixels, expected.Pixels);
    }
  }
}

// ---------------------------------------------------------------------------------------
// StretchBlt

// Source pixel i has every bit set but bit i, so the AND of the pixels that meet in a
// destination pixel tells exactly which source pixels went into it.
std::set<int> SourcesOf(uint32_t pixel) {
  std::set<int> s;
  for (int i = 0; i < 24; ++i)
    if (!(pixel & (1u << i))) s.insert(i);
  return s;
}

TEST(StretchBlt, ShrinkAndsTheDroppedPixelsIntoTheKeptOnes) {
  struct TCase {
    int From, To;
    std::vector<std::set<int>> Sources;  // per destination pixel
  };
  const TCase cases[] = {
      {4, 2, {{0, 1}, {2, 3}}}, {5, 3, {{0, 1}, {2}, {3, 4}}}, {7, 3, {{0, 1}, {2, 3, 4}, {5, 6}}},
      {3, 3, {{0}, {1}, {2}}},  {6, 1, {{0, 1, 2, 3, 4, 5}}},
  };
  for (const TCase& c : cases) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << c.From << " -> " << c.To << (vertical ? " rows" : " columns"));
      TSurface src(vertical ? 1 : c.From, vertical ? c.From : 1);
      for (int i = 0; i < c.From; ++i) src.Pixels[size_t(i)] = 0xFFFFFF & ~(1u << i);
      TSurface dst = Filled(vertical ? 1 : c.To, vertical ? c.To : 1, 0x000000);
      TCanvas d(&dst), s(&src);
      StretchBlt(&d, 0, 0, dst.Width, dst.Height, &s, 0, 0, src.Width, src.Height, SRCCOPY);
      for (int k = 0; k < c.To; ++k)
        EXPECT_EQ(SourcesOf(dst.Pixels[size_t(k)]), c.Sources[size_t(k)]) << k;
    }
  }
}

// The closing banner: 300 x 100 squeezed to 4 x 12. Each source block lands on one
// destination pixel; a single dark dot darkens only the pixel of its block.
TEST(StretchBlt, Shrink300x100To4x12) {
  const int colEnds[] = {75, 150, 225, 300};
  const int rowEnds[] = {8, 17, 25, 33, 42, 50, 58, 67, 75, 83, 92, 100};
  auto blockOf = [](const int* ends, int n, int v) {
    int k = 0;
    while (k < n && v >= ends[k]) ++k;
    return k;
  };
  const int dots[][2] = {{0, 0},    {299, 99}, {74, 7},   {75, 8},  {149, 16},
                         {150, 17}, {224, 58}, {225, 91}, {120, 92}};
  for (auto& dot : dots) {
    SCOPED_TRACE(testing::Message() << "dot at " << dot[0] << "," << dot[1]);
    TSurface src = Filled(300, 100, 0xFFFFFF);
    src.Row(dot[1])[dot[0]] = 0x12F0F0;
    TSurface dst = Filled(20, 20, 0x0000AA);
    TCanvas d(&dst), s(&src);
    StretchBlt(&d, 3, 2, 4, 12, &s, 0, 0, 300, 100, SRCCOPY);
    const int bx = blockOf(colEnds, 4, dot[0]), by = blockOf(rowEnds, 12, dot[1]);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        bool inside = x >= 3 && x < 7 && y >= 2 && y < 14;
        uint32_t want = !inside ? 0x0000AA : (x - 3 == bx && y - 2 == by) ? 0x12F0F0 : 0xFFFFFF;
        EXPECT_EQ(dst.Pixel(x, y), want) << x << "," << y;
      }
    EXPECT_TRUE(SameRect(dst.Dirty, {3, 2, 4, 12})) << Str(dst.Dirty);
  }
}

TEST(StretchBlt, EnlargeRepeatsPixels) {
  struct TCase {
    int From, To;
    std::vector<int> Source;  // the source index shown by each destination pixel
  };
  const TCase cases[] = {
      {2, 4, {0, 0, 1, 1}},
      {2, 6, {0, 0, 0, 1, 1, 1}},
      {3, 7, {0, 0, 1, 1, 1, 2, 2}},
      {1, 3, {0, 0, 0}},
  };
  for (const TCase& cx : cases)
    for (const TCase& cy : cases) {
      SCOPED_TRACE(testing::Message()
                   << cx.From << "x" << cy.From << " -> " << cx.To << "x" << cy.To);
      TSurface src = Numbered(cx.From, cy.From, 0x300000), dst = Filled(cx.To, cy.To, 0);
      TCanvas d(&dst), s(&src);
      StretchBlt(&d, 0, 0, cx.To, cy.To, &s, 0, 0, cx.From, cy.From, SRCCOPY);
      for (int y = 0; y < cy.To; ++y)
        for (int x = 0; x < cx.To; ++x)
          EXPECT_EQ(dst.Pixel(x, y), src.Pixel(cx.Source[size_t(x)], cy.Source[size_t(y)]))
              << x << "," << y;
    }
}

// A stretch cut by the target's edges keeps the mapping of the whole stretch; source
// pixels beyond the source surface are left out.
TEST(StretchBlt, ClippedStretchKeepsItsMapping) {
  TSurface src = Numbered(9, 7, 0x051000);
  TSurface whole = Filled(40, 40, 0x0000FF);
  TCanvas w(&whole), s(&src);
  StretchBlt(&w, 10, 10, 5, 13, &s, 1, 1, 7, 5, SRCCOPY);
  struct TCase {
    int X, Y;
  };
  for (TCase c : {TCase{-2, -3}, TCase{3, 8}, TCase{-4, 5}, TCase{6, -9}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.X << "," << c.Y);
    TSurface part = Filled(8, 8, 0x0000FF);
    TCanvas p(&part);
    StretchBlt(&p, c.X, c.Y, 5, 13, &s, 1, 1, 7, 5, SRCCOPY);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(part.Pixel(x, y), whole.Pixel(x - c.X + 10, y - c.Y + 10)) << x << "," << y;
  }
  // A source rectangle hanging over the source's right edge: the destination pixels fed
  // only from outside stay as they were, the others show what lies inside.
  TSurface dst = Filled(6, 1, 0x0000FF);
  TCanvas d(&dst);
  StretchBlt(&d, 0, 0, 6, 1, &s, 6, 0, 6, 1, SRCCOPY);
  EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(6, 0));
  EXPECT_EQ(dst.Pixel(2, 0), src.Pixel(8, 0));
  EXPECT_EQ(dst.Pixel(3, 0), 0x0000FFu);
  EXPECT_EQ(dst.Pixel(5, 0), 0x0000FFu);
}

// ---------------------------------------------------------------------------------------
// Pen lines

std::set<std::pair<int, int>> Covered(const TSurface& s) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x)
      if (s.Pixel(x, y) != 0) out.insert({x, y});
  return out;
}

TEST(PenLines, CoverTheStartAndNotTheEnd) {
  struct TCase {
    int X0, Y0, X1, Y1;
    std::set<std::pair<int, int>> Pixels;
  };
  const TCase cases[] = {
      {1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},  // right
      {5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},  // left
      {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},          // down
      {3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},          // up
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},  // diagonal
      {6, 5, 2, 1, {{6, 5}, {5, 4}, {4, 3}, {3, 2}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // shallow
      {2, 2, 2, 2, {}},                                // a point: nothing
      {-2, 3, 3, 3, {{0, 3}, {1, 3}, {2, 3}}},         // cut at the left edge
      {5, 6, 9, 6, {{5, 6}, {6, 6}}},                  // cut at the right edge
      {1, -5, 1, 2, {{1, 0}, {1, 1}}},                 // cut at the top edge
      {-3, -3, 2, 2, {{0, 0}, {1, 1}}},                // diagonal from outside
      {-2000000000,
       -2000000000,
       2000000000,
       2000000000,  // from far away, across
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X0 << "," << c.Y0 << " -> " << c.X1 << "," << c.Y1);
    TSurface s = Filled(7, 7, 0);
    TCanvas dc(&s);
    SetPenColor(&dc, RGB(1, 2, 3));
    MoveTo(&dc, c.X0, c.Y0);
    LineTo(&dc, c.X1, c.Y1);
    EXPECT_EQ(Covered(s), c.Pixels);
    EXPECT_EQ(dc.PenX, c.X1);
    EXPECT_EQ(dc.PenY, c.Y1);
    TRect box{};
    for (auto& p : c.Pixels) box = UnionRect(box, {p.first, p.second, 1, 1});
    EXPECT_TRUE(SameRect(s.Dirty, box)) << Str(s.Dirty);
    if (!c.Pixels.empty()) {
      EXPECT_EQ(s.Pixel(c.Pixels.begin()->first, c.Pixels.begin()->second), 0x010203u);
    }
  }
}

// The window frame: grey bottom and right, white top and left, each line starting where
// the previous one ended, and no corner left out.
TEST(PenLines, ConsecutiveLinesDrawAClosedFrame) {
  const int w = 12, h = 10;
  TSurface s = Filled(w, h, 0);
  TCanvas dc(&s);
  SetPenColor(&dc, RGB(128, 128, 128));
  MoveTo(&dc, 1, h - 2);
  LineTo(&dc, w - 2, h - 2);
  LineTo(&dc, w - 2, 2);
  SetPenColor(&dc, RGB(255, 255, 255));
  LineTo(&dc, 2, 2);
  LineTo(&dc, 2, h - 2);
  const char* expected[h] = {
      "............", "............", "..WWWWWWWWW.", "..W.......G.", "..W.......G.",
      "..W.......G.", "..W.......G.", "..W.......G.", ".GGGGGGGGGG.", "............",
  };
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      uint32_t p = s.Pixel(x, y);
      row += p == 0 ? '.' : p == 0xFFFFFF ? 'W' : p == 0x808080 ? 'G' : '?';
    }
    EXPECT_EQ(row, expected[y]) << "row " << y;
  }
}

// ---------------------------------------------------------------------------------------
// Fonts and text

TEST(Fonts, FaceNamesMatchAsExpected) {
  struct TCase {
    const char* Face;
    uint32_t Family;
    int Weight;
    const char* WantFamily;
    bool WantBold;
  };
  const TCase cases[] = {
      {"DEFAULT", FF_SCRIPT, FW_EXTRABOLD, "Comic Neue", true},  // the menu labels
      {"DEFAULT", FF_SCRIPT, FW_HEAVY, "Comic Neue", true},      // the score rows
      {"DEFAULT", FF_SCRIPT, FW_NORMAL, "Comic Neue", false},
      {"DEFAULT", FF_DONTCARE, FW_NORMAL, "DejaVu Sans", false},
      {"VERDANA", FF_DONTCARE, FW_NORMAL, "DejaVu Sans", false},
      {"VERDANA", FF_SCRIPT, FW_NORMAL, "DejaVu Sans",
       false},  // a configured substitute is a match
      // The old screen face gets the installed face closest to its widths.
      {"MS Sans Serif", FF_SCRIPT, FW_NORMAL, "Liberation Sans", false},
      {"MS Sans Serif", 4, FW_EXTRABOLD, "Liberation Sans", true},  // the round-end banner
      {"dejavu sans", FF_SCRIPT, FW_BOLD, "DejaVu Sans", true},  // a real name wins over the family
      {"", FF_SCRIPT, FW_NORMAL, "Comic Neue", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << '"' << c.Face << "\" family " << c.Family << " weight " << c.Weight);
    TTestFont f(-16, 0, c.Weight, c.Face, false, false, false, c.Family);
    TFontEntry& e = f.Entry();
    EXPECT_EQ(e.Family, c.WantFamily);
    EXPECT_EQ(e.Style.find("Bold") != std::string::npos, c.WantBold) << e.Style;
    EXPECT_FALSE(e.SyntheticBold);  // both faces have a real bold
  }
  // The help text's weight 100 picks the light face of the script font.
  TTestFont light(-16, 0, FW_THIN, "DEFAULT", false, false, false, FF_SCRIPT);
  EXPECT_EQ(light.Entry().Style, "Light");
}

TEST(Fonts, SelectObjectReturnsThePreviousFont) {
  TTestFont a(-12), b(-20);
  TCanvas c;
  EXPECT_EQ(SelectObject(&c, a.Font), nullptr);
  EXPECT_EQ(SelectObject(&c, b.Font), a.Font);
  EXPECT_EQ(SelectObject(&c, nullptr), b.Font);
  // No font selected: the stock font still draws.
  TSurface s = Render(nullptr, "Stock", 2, 2);
  EXPECT_GT(Ink(s, 0), 0);
}

TEST(Text, ExtentIsTheSumOfAdvancesAndTheCellHeight) {
  for (int ppem : {9, 16, 25}) {
    SCOPED_TRACE(testing::Message() << "ppem " << ppem);
    TTestFont f(-ppem);
    const std::string text = "Wuzzel frisst Pillen: 12345 \xe4\xf6\xfc!";
    int sum = 0;
    for (char ch : text) sum += ExtentWidth(f.Font, std::string(1, ch));
    EXPECT_EQ(ExtentWidth(f.Font, text), sum);
    TCanvas c;
    SelectObject(&c, f.Font);
    TSize size;
    ASSERT_TRUE(GetTextExtentPoint32A(&c, text.data(), int(text.size()), &size));
    TFontTables t = ReadTables(f.Entry().File);
    EXPECT_EQ(size.cy,
              Scaled(t.WinAscent, ppem, t.UnitsPerEm) + Scaled(t.WinDescent, ppem, t.UnitsPerEm));
    ASSERT_TRUE(GetTextExtentPoint32A(&c, text.data(), 0, &size));
    EXPECT_EQ(size.cx, 0);
  }
  // A positive height asks for the cell height.
  TTestFont cell(20);
  TCanvas c;
  SelectObject(&c, cell.Font);
  TSize size;
  ASSERT_TRUE(GetTextExtentPoint32A(&c, "A", 1, &size));
  EXPECT_NEAR(size.cy, 20, 1);
}

// Right alignment ends the text at x, centring puts its middle there, baseline alignment
// puts the baseline at y and bottom alignment the bottom of the cell: each is the
// left-and-top picture moved by the extent or the font's ascent and descent.
TEST(Text, AlignmentMovesTheTextByItsExtent) {
  TTestFont f(-18);
  const std::string text = "Highscore";
  const int cx = ExtentWidth(f.Font, text);
  TFontTables t = ReadTables(f.Entry().File);
  const int ascent = Scaled(t.WinAscent, 18, t.UnitsPerEm),
            descent = Scaled(t.WinDescent, 18, t.UnitsPerEm);
  const int x = 200, y = 50;
  TSurface ref = Render(f.Font, text, x, y, TA_LEFT | TA_TOP);
  struct TCase {
    unsigned Align;
    int Dx, Dy;
  };
  const TCase cases[] = {
      {TA_RIGHT, -cx, 0},
      {TA_CENTER, -(cx / 2), 0},
      {TA_BASELINE, 0, -ascent},
      {TA_RIGHT | TA_BASELINE, -cx, -ascent},
      {TA_CENTER | TA_BOTTOM, -(cx / 2), -(ascent + descent)},
  };
  TRect refBox = InkBox(ref, 0);
  ASSERT_FALSE(refBox.Empty());
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << c.Align);
    TSurface s = Render(f.Font, text, x, y, c.Align);
    TSurface moved(ref.Width, ref.Height);
    for (int yy = 0; yy < ref.Height; ++yy)
      for (int xx = 0; xx < ref.Width; ++xx) {
        int u = xx - c.Dx, v = yy - c.Dy;
        moved.Row(yy)[xx] =
            u >= 0 && v >= 0 && u < ref.Width && v < ref.Height ? ref.Pixel(u, v) : 0;
      }
    EXPECT_EQ(s.Pixels, moved.Pixels);
  }
  // A right-aligned text ends at x: its ink stops just left of x.
  TRect right = InkBox(Render(f.Font, text, x, y, TA_RIGHT), 0);
  EXPECT_LE(right.X + right.W, x);
  EXPECT_GE(right.X + right.W, x - 3);
}

TEST(Text, BaselineAlignmentPutsTheBaselineAtY) {
  for (int ppem : {12, 16, 30}) {
    for (const char* face : {"DejaVu Sans", "Comic Neue"}) {
      SCOPED_TRACE(testing::Message() << face << " " << ppem);
      TTestFont f(-ppem, 0, FW_NORMAL, face);
      const int y = 60;
      // Round stroke ends may leave a trace below the baseline, never half a pixel.
      TRect flat = HalfInkBox(Render(f.Font, "HHxz", 10, y, TA_BASELINE));
      EXPECT_EQ(flat.Y + flat.H, y) << "letters without descenders sit on the baseline";
      TRect deep = InkBox(Render(f.Font, "gjpq", 10, y, TA_BASELINE), 0);
      EXPECT_GT(deep.Y + deep.H, y + ppem / 8) << "descenders reach below it";
    }
  }
}

TEST(Text, WidthRequestSetsTheAverageCharacterWidth) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
  const int ppem = 20;
  TTestFont natural(-ppem);
  TFontTables t = ReadTables(natural.Entry().File);
  const double average = std::max(1, Scaled(t.AvgCharWidth, ppem, t.UnitsPerEm));
  const int base = ExtentWidth(natural.Font, text);
  for (int width : {5, 12, 20, int(average)}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    TTestFont f(-ppem, width);
    const double want = base * width / average;
    EXPECT_NEAR(ExtentWidth(f.Font, text), want, text.size() / 2.0 + 1);
    EXPECT_EQ(f.Entry().Glyphs->Ascent, natural.Entry().Glyphs->Ascent) << "the height stays";
    TRect ink = InkBox(Render(f.Font, text, 0, 10, TA_LEFT, 2000, 40), 0);
    EXPECT_NEAR(ink.W, want, text.size() / 2.0 + 4);
  }
}

TEST(Text, HeavierWeightDrawsMoreInk) {
  for (const char* face : {"DejaVu Sans", "DEFAULT"}) {
    SCOPED_TRACE(face);
    TTestFont normal(-20, 0, FW_NORMAL, face, false, false, false, FF_SCRIPT);
    TTestFont heavy(-20, 0, FW_EXTRABOLD, face, false, false, false, FF_SCRIPT);
    long a = Ink(Render(normal.Font, "Wuzzel 800", 5, 5), 0);
    long b = Ink(Render(heavy.Font, "Wuzzel 800", 5, 5), 0);
    EXPECT_GT(b, a * 5 / 4);
  }
}

// Underline and strikeout are rows the width of the text, under the baseline and above it.
TEST(Text, UnderlineAndStrikeoutRows) {
  const std::string text = "xo xo";
  const int y = 60;
  for (int ppem : {12, 17, 30}) {
    SCOPED_TRACE(testing::Message() << "ppem " << ppem);
    TTestFont plain(-ppem), under(-ppem, 0, FW_NORMAL, "DejaVu Sans", false, true),
        struck(-ppem, 0, FW_NORMAL, "DejaVu Sans", false, false, true);
    const int cx = ExtentWidth(plain.Font, text);
    TSurface base = Render(plain.Font, text, 10, y, TA_BASELINE);
    for (bool underline : {true, false}) {
      TSurface s = Render(underline ? under.Font : struck.Font, text, 10, y, TA_BASELINE);
      TRect extra = ChangedBox(base, s);
      ASSERT_FALSE(extra.Empty());
      EXPECT_EQ(extra.X, 10);
      EXPECT_EQ(extra.W, cx);
      if (underline) {
        EXPECT_GE(extra.Y, y);
        EXPECT_LE(extra.Y + extra.H, y + ppem / 4 + 1);
      } else {
        EXPECT_LT(extra.Y + extra.H, y);
        EXPECT_GT(extra.Y, y - ppem / 2);
      }
      for (int x = 10; x < 10 + cx; ++x) EXPECT_EQ(s.Pixel(x, extra.Y), 0xFFFFFFu) << x;
    }
  }
}

// Text bytes are Windows-1252: the bytes 0x80..0x9F show their own characters, not the
// missing-glyph box that the undefined byte 0x81 shows.
TEST(Text, Windows1252BytesShowTheirCharacters) {
  TTestFont f(-20);
  const TSurface missing = Render(f.Font, "\x81", 10, 10);
  for (const char* ch : {"\x80", "\x84", "\x93", "\x96", "\x9f", "\xe4", "\xdf"}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(uint8_t(ch[0])));
    TSurface s = Render(f.Font, ch, 10, 10);
    EXPECT_GT(Ink(s, 0), 0);
    EXPECT_NE(s.Pixels, missing.Pixels);
  }
  EXPECT_NE(Render(f.Font, "\xe4", 10, 10).Pixels, Render(f.Font, "a", 10, 10).Pixels);
}

// Anti-aliased edges blend between the text colour and what was there, channel by
// channel; fully covered pixels take the text colour exactly.
TEST(Text, EdgesBlendWithTheBackground) {
  for (int weight : {FW_NORMAL, FW_BOLD}) {
    SCOPED_TRACE(testing::Message() << "weight " << weight);
    TTestFont f(-24, 0, weight, "DejaVu Sans");
    const uint32_t bg = 0x20C040, fg = PixelFromColorRef(RGB(0xE0, 0x30, 0x90));
    TSurface s = Filled(400, 40, bg);
    TCanvas c(&s);
    SelectObject(&c, f.Font);
    SetBkMode(&c, TRANSPARENT);
    SetTextColor(&c, RGB(0xE0, 0x30, 0x90));
    TextOutA(&c, 3, 3, "Schatten und Kanten");
    int partial = 0, full = 0;
    for (uint32_t p : s.Pixels) {
      if (p == bg) continue;
      if (p == fg) {
        ++full;
        continue;
      }
      ++partial;
      for (int sh = 0; sh <= 16; sh += 8) {
        int v = int((p >> sh) & 0xFF), a = int((bg >> sh) & 0xFF), b = int((fg >> sh) & 0xFF);
        ASSERT_GE(v, std::min(a, b)) << std::hex << p;
        ASSERT_LE(v, std::max(a, b)) << std::hex << p;
      }
    }
    EXPECT_GT(partial, 50);
    EXPECT_GT(full, 100);
    const TRect ink = InkBox(s, bg);
    EXPECT_TRUE(SameRect(IntersectRect(s.Dirty, ink), ink)) << "dirty covers the ink";
  }
}

// Text running off any edge shows the part that lies on the surface, pixel for pixel.
TEST(Text, ClipsAtTheSurfaceEdges) {
  TTestFont f(-24, 0, FW_BOLD);
  const std::string text = "Wuzzel";
  TSurface whole = Render(f.Font, text, 40, 40, TA_LEFT, 200, 100);
  struct TCase {
    int X, Y;
  };
  for (TCase c : {TCase{-9, -11}, TCase{20, 5}, TCase{-30, 2}, TCase{5, -20}}) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    TSurface part = Render(f.Font, text, c.X, c.Y, TA_LEFT, 30, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x)
        EXPECT_EQ(part.Pixel(x, y), whole.Pixel(x - c.X + 40, y - c.Y + 40)) << x << "," << y;
  }
}

TEST(Text, OpaqueModeFillsTheTextBox) {
  TTestFont f(-16);
  TSurface s = Filled(200, 50, 0x000080);
  TCanvas c(&s);
  SelectObject(&c, f.Font);
  c.BkColor = RGB(0, 255, 0);
  SetBkMode(&c, OPAQUE);
  TextOutA(&c, 10, 5, "Box");
  TSize size;
  GetTextExtentPoint32A(&c, "Box", 3, &size);
  EXPECT_EQ(s.Pixel(10, 5), 0x00FF00u);
  EXPECT_EQ(s.Pixel(10 + size.cx - 1, 5 + size.cy - 1), 0x00FF00u);
  EXPECT_EQ(s.Pixel(10 + size.cx, 5), 0x000080u);
  EXPECT_EQ(s.Pixel(9, 5), 0x000080u);
  EXPECT_TRUE(SameRect(s.Dirty, {10, 5, size.cx, size.cy})) << Str(s.Dirty);
}

// ---------------------------------------------------------------------------------------
// Handles and caches

TEST(Fonts, TenThousandFontsLeakNothing) {
  auto round = [](int n) {
    TSurface s(200, 40);
    TCanvas c(&s);
    for (int i = 0; i < n; ++i) {
      HFONT f = CreateFontA(-(10 + i % 7), i % 3 * 6, 0, 0, 100 + 100 * (i % 9), i % 2, i % 5 == 0,
                            0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY,
                            FF_SCRIPT, "DEFAULT");
      HFONT old = SelectObject(&c, f);
      TextOutA(&c, 2, 2, "Pillen und Geister");
      SelectObject(&c, old);
      DeleteObject(f);
    }
  };
  const int live = LiveFontHandles();
  round(2000);  // fills the caches
  const long before = ResidentKiB();
  round(10000);
  EXPECT_EQ(LiveFontHandles(), live);
  EXPECT_LT(ResidentKiB() - before, 512);
}

TEST(Fonts, DeletedHandlesAreHarmless) {
  const int live = LiveFontHandles();
  HFONT f = CreateFontA(-16, 0, 0, 0, 400, 0, 0, 0, 1, 4, 16, 2, 0, "DejaVu Sans");
  EXPECT_EQ(LiveFontHandles(), live + 1);
  TSurface s(100, 30);
  TCanvas c(&s);
  SelectObject(&c, f);
  DeleteObject(f);
  DeleteObject(f);  // twice: no effect
  DeleteObject(nullptr);
  EXPECT_EQ(LiveFontHandles(), live);
  TextOutA(&c, 2, 2, "stale");  // the stale handle draws with the stock font
  EXPECT_GT(Ink(s, 0), 0);
}

// Test runs that change the font configuration put the system's back afterwards.
class FontFiles : public testing::Test {
 protected:
  void TearDown() override { UseSystemFontsForTests(); }
  static std::string DejaVuSansFile() {
    TTestFont f(-12, 0, FW_NORMAL, "DejaVu Sans");
    return f.Entry().Style == "Book" ? f.Entry().File : std::string();
  }
};

// With a face that has neither bold nor italic, heavy and italic requests are made from
// the upright face: strokes grow and every advance gains a pixel; italics lean right.
TEST_F(FontFiles, SyntheticBoldAndItalic) {
  const std::string file = DejaVuSansFile();
  ASSERT_FALSE(file.empty());
  UseFontFilesForTests({file});
  const std::string text = "Wuzzel";
  TTestFont normal(-20), heavy(-20, 0, FW_EXTRABOLD),
      italic(-20, 0, FW_NORMAL, "DejaVu Sans", true);
  EXPECT_FALSE(normal.Entry().SyntheticBold);
  EXPECT_TRUE(heavy.Entry().SyntheticBold);
  EXPECT_TRUE(italic.Entry().SyntheticItalic);
  EXPECT_EQ(ExtentWidth(heavy.Font, text), ExtentWidth(normal.Font, text) + int(text.size()));
  EXPECT_GT(Ink(Render(heavy.Font, text, 5, 5), 0),
            Ink(Render(normal.Font, text, 5, 5), 0) * 5 / 4);
  // Leaning: the top half of an "l" sits further right than its bottom half.
  TSurface l = Render(italic.Font, "l", 10, 10);
  TRect box = InkBox(l, 0);
  auto centre = [&](int y0, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < l.Width; ++x)
        if (uint32_t v = l.Pixel(x, y) & 0xFF) {
          sum += long(x) * v;
          n += v;
        }
    return n ? double(sum) / n : 0.0;
  };
  EXPECT_GT(centre(box.Y, box.Y + box.H / 3), centre(box.Y + 2 * box.H / 3, box.Y + box.H) + 1.5);
}

TEST_F(FontFiles, WithoutFontsTextDrawsNothingAndSaysSoOnce) {
  UseFontFilesForTests({});
  testing::internal::CaptureStderr();
  TTestFont a(-16, 0, FW_EXTRABOLD, "DEFAULT", false, false, false, FF_SCRIPT);
  TTestFont b(-22, 12, FW_HEAVY, "VERDANA");
  TSurface s = Filled(100, 40, 0x123456);
  TCanvas c(&s);
  SelectObject(&c, a.Font);
  TextOutA(&c, 5, 5, "neues Spiel");
  SelectObject(&c, b.Font);
  TextOutA(&c, 5, 5, "Highscore");
  SelectObject(&c, nullptr);
  TextOutA(&c, 5, 5, "stock");
  TSize size;
  SelectObject(&c, b.Font);
  EXPECT_TRUE(GetTextExtentPoint32A(&c, "Highscore", 9, &size));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 22);
  EXPECT_TRUE(
      std::all_of(s.Pixels.begin(), s.Pixels.end(), [](uint32_t p) { return p == 0x123456; }));
  EXPECT_TRUE(s.Dirty.Empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("fonts-dejavu-core"), std::string::npos) << err;
  EXPECT_NE(err.find("fonts-comic-neue"), std::string::npos) << err;
}

// A picture of the game's texts to look at: MRWUZZEL_GDI_PNG=file.png writes it. Every
// text must leave ink inside the box its extent and alignment give it.
TEST(Text, GameTextsStayInTheirBoxes) {
  TSurface s = Filled(640, 420, 0x1C2238);
  TCanvas c(&s);
  SetBkMode(&c, TRANSPARENT);
  struct TLine {
    int X, Y, Height, Width, Weight;
    bool Italic, Underline;
    uint32_t Family;
    const char* Face;
    unsigned Align;
    COLORREF Colour;
    const char* Text;
  };
  const TLine lines[] = {
      {250, 13, 16, 0, 800, false, false, FF_SCRIPT, "DEFAULT", TA_RIGHT, RGB(255, 255, 255),
       "neues Spiel"},
      {250, 41, 16, 0, 800, false, false, FF_SCRIPT, "DEFAULT", TA_RIGHT, RGB(255, 255, 255),
       "weiterspielen"},
      {250, 69, 16, 0, 800, false, false, FF_SCRIPT, "DEFAULT", TA_RIGHT, RGB(255, 255, 255),
       "Highscore"},
      {250, 97, 16, 0, 800, false, false, FF_SCRIPT, "DEFAULT", TA_RIGHT, RGB(255, 255, 255),
       "Anleitung"},
      {330, 13, 16, 0, 800, false, false, FF_SCRIPT, "DEFAULT", TA_LEFT, RGB(255, 255, 255),
       "Einstellungen"},
      {330, 41, 16, 0, 800, false, false, FF_SCRIPT, "DEFAULT", TA_LEFT, RGB(255, 255, 255),
       "Ger\xe4usche AN/AUS"},
      {40, 150, 38, 0, 800, false, false, 4, "MS Sans Serif", TA_LEFT, RGB(128, 128, 128),
       ">>> Super <<<"},
      {47, 143, 45, 0, 800, false, false, 4, "MS Sans Serif", TA_LEFT, RGB(255, 255, 255),
       ">>> Super <<<"},
      {10, 235, 15, 0, 100, false, false, FF_SCRIPT, "DEFAULT", TA_BASELINE, RGB(255, 255, 255),
       "Ziel des Spiels ist es, alle Pillen zu fressen (\x80 \x84\x93 \x96 \x85)."},
      {10, 262, 20, 0, 400, false, false, FF_SCRIPT, "DEFAULT", TA_BASELINE, RGB(0, 128, 128),
       "Steuerung mit den Pfeiltasten, F12 versteckt"},
      {10, 298, 30, 0, 700, false, true, FF_SCRIPT, "DEFAULT", TA_BASELINE, RGB(128, 128, 0),
       "Gro\xdf und fett"},
      {25, 310, 30, 20, 100, true, false, FF_SCRIPT, "DEFAULT", TA_LEFT, RGB(255, 255, 0),
       "Highscore - DIE TOP 10"},
      {30, 350, 17, 12, 300, false, true, FF_DONTCARE, "VERDANA", TA_LEFT, RGB(255, 255, 255),
       "    Name                    Punkte               Modus    "},
      {57, 380, 22, 12, 900, false, false, FF_SCRIPT, "DEFAULT", TA_LEFT, RGB(0, 255, 0),
       "J\xfcrgen"},
      {320, 380, 22, 12, 900, false, false, FF_SCRIPT, "DEFAULT", TA_CENTER, RGB(0, 255, 255),
       "12345"},
      {480, 380, 22, 12, 900, false, false, FF_SCRIPT, "DEFAULT", TA_LEFT, RGB(255, 0, 255),
       "extrem"},
  };
  for (const TLine& l : lines) {
    SCOPED_TRACE(l.Text);
    HFONT f =
        CreateFontA(-l.Height, l.Width, 0, 0, l.Weight, l.Italic, l.Underline, 0, DEFAULT_CHARSET,
                    OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, l.Family, l.Face);
    HFONT old = SelectObject(&c, f);
    SetTextAlign(&c, l.Align);
    SetTextColor(&c, l.Colour);
    TSize size;
    GetTextExtentPoint32A(&c, l.Text, int(std::string(l.Text).size()), &size);
    TFontEntry& e = FontEntryOf(f);
    int left = (l.Align & 6) == TA_RIGHT    ? l.X - size.cx
               : (l.Align & 6) == TA_CENTER ? l.X - size.cx / 2
                                            : l.X;
    int top = (l.Align & 24) == TA_BASELINE ? l.Y - e.Glyphs->Ascent : l.Y;
    s.Clean();
    TextOutA(&c, l.X, l.Y, l.Text);
    SelectObject(&c, old);
    DeleteObject(f);
    ASSERT_FALSE(s.Dirty.Empty());
    // Italic glyphs may lean a little past the box, nothing else does.
    const int slack = l.Italic ? l.Height / 3 : 2;
    EXPECT_GE(s.Dirty.X, left - slack);
    EXPECT_LE(s.Dirty.X + s.Dirty.W, left + size.cx + slack);
    EXPECT_GE(s.Dirty.Y, top);
    EXPECT_LE(s.Dirty.Y + s.Dirty.H, top + size.cy);
  }
  if (const char* path = std::getenv("MRWUZZEL_GDI_PNG")) {
    EXPECT_NO_THROW(SavePng(s, path));
  }
}

}  // namespace
