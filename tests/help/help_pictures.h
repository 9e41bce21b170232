// Shared by the help page tests: the page strip of a surface, picture comparison, and the
// page's strip as the document of pixels says it must look.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/draw/gdi.h"

// The strip the page covers: 630 × 380 from (x0, y0); the back buffer's starts at (0, 70),
// the window's at (3, 73).
inline TSurface Strip(const TSurface& s, int x0, int y0) {
  TSurface out(630, 380);
  for (int y = 0; y < 380; ++y)
    for (int x = 0; x < 630; ++x) out.Row(y)[x] = s.Pixel(x0 + x, y0 + y);
  return out;
}

inline ::testing::AssertionResult SamePicture(const TSurface& a, const TSurface& b) {
  if (a.Width != b.Width || a.Height != b.Height)
    return ::testing::AssertionFailure() << "sizes differ";
  int differ = 0, fx = -1, fy = -1;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y) && differ++ == 0) fx = x, fy = y;
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " pixels differ, the first at (" << fx << ", " << fy << ")";
}

// One piece of text as the page must show it: the highlight colour one pixel up and left,
// the main colour at (x, y); x is the text's left end, y its baseline in page coordinates.
struct TExpectedText {
  std::string Text;
  int X, Y;
  int Height, Weight;
  COLORREF Main;
  bool WithHighlight = false;
  COLORREF Highlight = 0;
  bool Underline = false;
};

// The help font of a text: a script-family face asked for by character height.
inline HFONT ExpectedFont(const TExpectedText& t) {
  return CreateFontA(-t.Height, 0, 0, 0, t.Weight, 0, t.Underline, 0, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, FF_SCRIPT, "DEFAULT");
}

inline int ExpectedWidth(const TExpectedText& t) {
  TSurface s(1, 1);
  TCanvas dc(&s);
  HFONT f = ExpectedFont(t);
  HFONT old = SelectObject(&dc, f);
  TSize size;
  GetTextExtentPoint32A(&dc, t.Text.data(), int(t.Text.size()), &size);
  SelectObject(&dc, old);
  DeleteObject(f);
  return size.cx;
}

// background (a page strip) with the texts ORed on at the page's place, x 10 of the strip.
inline TSurface ExpectedStrip(const TSurface& background, const std::vector<TExpectedText>& texts) {
  TSurface page(630, 420);
  TCanvas dc(&page);
  SetBkMode(&dc, TRANSPARENT);
  SetTextAlign(&dc, TA_BASELINE);
  for (const TExpectedText& t : texts) {
    HFONT f = ExpectedFont(t);
    HFONT old = SelectObject(&dc, f);
    if (t.WithHighlight) {
      SetTextColor(&dc, t.Highlight);
      TextOutA(&dc, t.X - 1, t.Y - 1, t.Text);
    }
    SetTextColor(&dc, t.Main);
    TextOutA(&dc, t.X, t.Y, t.Text);
    SelectObject(&dc, old);
    DeleteObject(f);
  }
  TSurface out = background;
  TCanvas o(&out);
  BitBlt(&o, 10, 0, 620, 380, &dc, 0, 0, SRCPAINT);
  return out;
}
