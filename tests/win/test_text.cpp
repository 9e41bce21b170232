// Text through Windows' own fonts: the properties our drawing layer promises, checked on
// what the system draws (not on FreeType's pixels, which the Linux tests check).
// Only on Windows: Windows' own fonts.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/draw/font_cache.h"
#include "platform/core/draw/gdi.h"

namespace {
// The hex escape stops after e4 because p is no hex digit, so the text is 12 bytes, one for each
// character, and a test may walk it byte by byte.
constexpr const char* kText = "Wuzzel \xe4pfel";  // "Wuzzel äpfel", Windows-1252

// Surface stands before Dc because members are built in that order and the canvas takes the
// surface's address. Two pictures are equal when their pixels are; canvas settings such as font or
// alignment don't count.
struct TPicture {
  TSurface Surface{240, 80};
  TCanvas Dc{&Surface};
  TPicture() {
    SetBkMode(&Dc, TRANSPARENT);
    SetTextColor(&Dc, RGB(255, 255, 255));
  }
  // Relies on an untouched pixel being 0. A faint edge pixel counts as much as a full white one,
  // so this measures covered area, not brightness.
  int Ink() const {
    int n = 0;
    for (uint32_t p : Surface.Pixels) n += p != 0;
    return n;
  }
  bool operator==(const TPicture& o) const { return Surface.Pixels == o.Surface.Pixels; }
};

// The negated height asks GDI for the height of the characters, not of the whole cell. A width of
// 0 leaves the proportions to the font. The caller owns the handle and must give it to
// DeleteObject.
HFONT Font(int height, int width, int weight, const char* face, uint32_t family = FF_DONTCARE) {
  return CreateFontA(-height, width, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                     CLIP_LH_ANGLES, PROOF_QUALITY, DEFAULT_PITCH | family, face);
}

// Draws text with the font at (x, y) in the alignment.
TPicture Draw(HFONT font, unsigned align, int x, int y, const char* text = kText) {
  // A fresh surface for each call means that two results differ only through font, alignment,
  // position or text.
  TPicture p;
  SelectObject(&p.Dc, font);
  SetTextAlign(&p.Dc, align);
  TextOutA(&p.Dc, x, y, text, int(std::string(text).size()));
  return p;
}

// Measuring draws nothing, so a surface of one pixel is enough to carry the font.
TSize Extent(HFONT font, const std::string& text) {
  TSurface s(1, 1);
  TCanvas dc(&s);
  SelectObject(&dc, font);
  TSize size;
  GetTextExtentPoint32A(&dc, text.data(), int(text.size()), &size);
  return size;
}

class WindowsText : public testing::Test {
 protected:
  // Live is taken when the fixture is constructed, before the test body makes a font, so a handle
  // still open here fails the test. An ASSERT that leaves a test before its DeleteObject shows up
  // here as well.
  void TearDown() override { EXPECT_EQ(LiveFontHandles(), Live); }
  int Live = LiveFontHandles();
};

TEST_F(WindowsText, AlignmentsPlaceTheSameInkWhereTheyPromise) {
  HFONT font = Font(18, 0, FW_NORMAL, "MS Sans Serif");
  const TSize size = Extent(font, kText);
  const int ascent = FontEntryOf(font).Glyphs->Ascent;
  ASSERT_GT(size.cx, 40);
  ASSERT_GT(ascent, 10);
  const TPicture left = Draw(font, TA_LEFT | TA_TOP, 20, 20);
  // Two blank pictures would compare equal, so the reference must hold ink before the comparisons
  // below mean anything.
  ASSERT_GT(left.Ink(), 100);
  EXPECT_TRUE(Draw(font, TA_RIGHT | TA_TOP, 20 + size.cx, 20) == left)
      << "right alignment ends at x";
  // The half is rounded down: for a width of 91 the anchor is 20 + 45 = 65, and the drawing must
  // take off the same 45 to start at 20 again.
  EXPECT_TRUE(Draw(font, TA_CENTER | TA_TOP, 20 + size.cx / 2, 20) == left) << "centring";
  EXPECT_TRUE(Draw(font, TA_LEFT | TA_BASELINE, 20, 20 + ascent) == left) << "the baseline at y";
  EXPECT_TRUE(Draw(font, TA_LEFT | TA_BOTTOM, 20, 20 + size.cy) == left) << "the bottom at y";
  DeleteObject(font);
}

TEST_F(WindowsText, TheExtentIsTheSumOfTheAdvances) {
  for (const char* face : {"DEFAULT", "MS Sans Serif", "Verdana"}) {
    HFONT font =
        Font(16, 0, FW_EXTRABOLD, face, std::string(face) == "DEFAULT" ? FF_SCRIPT : FF_DONTCARE);
    int sum = 0;
    // Each character is measured alone, so kerning or rounding over the whole string would make
    // the total differ from this sum.
    for (char c : std::string(kText)) sum += Extent(font, std::string(1, c)).cx;
    const TSize all = Extent(font, kText);
    EXPECT_EQ(all.cx, sum) << face;
    EXPECT_EQ(all.cy, FontEntryOf(font).Glyphs->Ascent + FontEntryOf(font).Glyphs->Descent) << face;
    DeleteObject(font);
  }
}

TEST_F(WindowsText, AWidthRequestGivesTheAskedAverageWidth) {
  for (int width : {5, 9, 14}) {
    HFONT font = Font(20, width, FW_NORMAL, "Verdana");
    EXPECT_EQ(FontEntryOf(font).Glyphs->AverageWidth, width);
    DeleteObject(font);
  }
  // And the text itself grows with it.
  HFONT narrow = Font(20, 6, FW_NORMAL, "Verdana"), wide = Font(20, 12, FW_NORMAL, "Verdana");
  const int n = Extent(narrow, kText).cx, w = Extent(wide, kText).cx;
  // Doubling the width from 6 to 12 should about double the text; the band is 1.7 to 2.3 times.
  // With n = 60, w must lie from 103 to 137.
  EXPECT_GT(w, n * 17 / 10);
  EXPECT_LT(w, n * 23 / 10);
  DeleteObject(narrow);
  DeleteObject(wide);
}

TEST_F(WindowsText, Weight800InksMoreThan400) {
  for (const char* face : {"DEFAULT", "MS Sans Serif", "Verdana"}) {
    const uint32_t family = std::string(face) == "DEFAULT" ? FF_SCRIPT : FF_DONTCARE;
    HFONT regular = Font(18, 0, FW_NORMAL, face, family),
          bold = Font(18, 0, FW_EXTRABOLD, face, family);
    const int a = Draw(regular, TA_LEFT, 10, 10).Ink(), b = Draw(bold, TA_LEFT, 10, 10).Ink();
    // Asks for over a tenth more ink, so a bold that falls back to the regular face fails: for a =
    // 300, b must be at least 331.
    EXPECT_GT(b, a * 11 / 10) << face;
    DeleteObject(regular);
    DeleteObject(bold);
  }
}

TEST_F(WindowsText, MissingFacesAreServedByTheBundledOnes) {
  struct {
    const char* Face;
    uint32_t Family;
    const char* Expected;  // the bundled face
  } cases[] = {{"DEFAULT", FF_SCRIPT, "Comic Neue"},
               {"MS Sans Serif", FF_DONTCARE, "Liberation Sans"},
               {"no such face anywhere", FF_DONTCARE, "DejaVu Sans"},
               {"Verdana", FF_DONTCARE, "DejaVu Sans"}};
  for (const auto& c : cases) {
    HFONT font = Font(16, 0, FW_NORMAL, c.Face, c.Family);
    const std::string family = FontEntryOf(font).Family;
    // Verdana exists on Windows itself; under Wine it does not.
    if (std::string(c.Face) == "Verdana" && family == "Verdana") {
      // The continue skips the delete below, so the handle has to go here or TearDown would count
      // it.
      DeleteObject(font);
      continue;
    }
    EXPECT_EQ(family, c.Expected) << c.Face;
    DeleteObject(font);
  }
}

TEST_F(WindowsText, Windows1252BytesAreTheirOwnCharacters) {
  HFONT font = Font(20, 0, FW_NORMAL, "MS Sans Serif");
  const TPicture a = Draw(font, TA_LEFT, 10, 10, "a"), umlaut = Draw(font, TA_LEFT, 10, 10, "\xe4");
  // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
  // the two code pages apart.
  const TPicture euro = Draw(font, TA_LEFT, 10, 10, "\x80");
  EXPECT_GT(umlaut.Ink(), a.Ink()) << "the dots of the umlaut";
  EXPECT_GT(euro.Ink(), 20);
  EXPECT_FALSE(euro == a);
  DeleteObject(font);
}

TEST_F(WindowsText, TextIsDrawnInTheTextColourAndOpaqueModeFillsTheCell) {
  HFONT font = Font(16, 0, FW_NORMAL, "MS Sans Serif");
  TPicture p;
  SelectObject(&p.Dc, font);
  SetTextColor(&p.Dc, RGB(255, 0, 0));
  TextOutA(&p.Dc, 5, 5, "Hallo", 5);
  bool red = false, other = false;
  for (uint32_t px : p.Surface.Pixels) {
    // Surface pixels hold red in the high byte, while RGB() puts it in the low one. RGB(255, 0, 0)
    // is 0x0000FF as a colour value and must arrive as 0xFF0000.
    if (px == 0xFF0000) red = true;
    if (px & 0x00FFFF) other = true;  // no green or blue in red text on black
  }
  EXPECT_TRUE(red);
  EXPECT_FALSE(other);
  TPicture q;
  SelectObject(&q.Dc, font);
  SetBkMode(&q.Dc, OPAQUE);
  q.Dc.BkColor = RGB(0, 0, 255);
  TextOutA(&q.Dc, 5, 5, "Hallo", 5);
  const TSize size = Extent(font, "Hallo");
  EXPECT_EQ(q.Surface.Pixel(5, 5), 0x0000FFu);
  // The cell runs from 5 to 5 + cx - 1. For a width of 36 the last filled column is 40, and column
  // 41, checked next, must still be 0.
  EXPECT_EQ(q.Surface.Pixel(5 + size.cx - 1, 5 + size.cy - 1), 0x0000FFu);
  EXPECT_EQ(q.Surface.Pixel(5 + size.cx, 5), 0u);
  DeleteObject(font);
}
}  // namespace
