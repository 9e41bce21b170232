// The help page: drawing the lines, sliding the page in, scrolling by line and page.
//
// Every render starts over: the background is painted afresh, the lines go into a black
// off-screen page, and the page is ORed onto the background, so the tiles and the menu
// panel shine through between the letters (and through the black highlight of colour 2,
// which therefore reads as plain white).
#include "help/help_page.h"

#include <algorithm>
#include <optional>

#include "platform/core/toolkit/toolkit.h"
#include "presentation/play_area.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/help_lines.h"

// Main colour, then the highlight drawn one pixel up and left of it.
const THelpColour HelpColours[kHelpColours + 1] = {
    {0, 0},
    {RGB(128, 128, 128), RGB(255, 255, 255)},  // 1 grey, white
    {RGB(255, 255, 255), RGB(0, 0, 0)},        // 2 white, black: no highlight once ORed
    {RGB(0, 128, 128), RGB(0, 255, 255)},      // 3 teal, cyan
    {RGB(128, 128, 0), RGB(255, 255, 0)},      // 4 olive, yellow
    {RGB(0, 128, 0), RGB(0, 255, 0)},          // 5 green, lime
    {RGB(128, 0, 0), RGB(255, 0, 0)},          // 6 maroon, red
};

THelpFont HelpFont;

namespace {

// The page: 630 × 420, of which the 620 × 380 at the top left are used; it lands in the
// back buffer at (10, 70), which the window shows at (13, 73).
constexpr int kPageW = 630, kPageH = 420;
constexpr int kUsedW = 620, kUsedH = 380;
constexpr int kPageX = 10, kPageY = 70;
constexpr int kBandW = 630;  // the strip of the back buffer the page covers
constexpr int kFirstBaseline = 30, kLastBaseline = 370;
constexpr int kFrameMs = 26;  // shortest frame of the slide-in

// An off-screen picture with its drawing state, made for one render and freed after it.
struct TOffscreen {
  TSurface Bitmap;
  TCanvas Canvas{&Bitmap};
  TOffscreen(int w, int h) : Bitmap(w, h) {}
  TOffscreen(const TOffscreen&) = delete;
  TOffscreen& operator=(const TOffscreen&) = delete;
};

uint8_t LineHeight(int line) {
  return line >= 1 && line <= kHelpCapacity ? HelpLines[line].Height : 0;
}

// The first line from which the rest of the text fits on the page: where line down stops,
// and where page down stops too.
int LastTopLine() {
  for (int top = 1; top < HelpLineCount; ++top)
    if (top + HelpLinesThatFit(uint16_t(top)) >= HelpLineCount) return top;
  return std::max<int>(HelpLineCount, 1);
}

// The back buffer's page strip to the window.
void ShowPageStrip() {
  BitBlt(FormCanvas(), 3, 3 + kPageY, kBandW, kUsedH, BackBuffer(), 0, kPageY, SRCCOPY);
}

// The page enters from the right and slows down: c grows by 530 div d with d rising by
// 2, i.e. 53, 44, 37, 33, 29 ... pixels, 47 frames of at least 26 ms until c = 620.
// slideBuffer holds the background behind the page.
void SlideIn(HDC page, HDC slideBuffer) {
  BitBlt(slideBuffer, 0, 0, kBandW, kUsedH, BackBuffer(), 0, kPageY, SRCCOPY);
  int c = 0, d = 10;
  do {
    const uint32_t t0 = GetTickCount();
    c = std::min(c + 530 / d, kUsedW);
    if (d < 530) d += 2;
    BitBlt(BackBuffer(), 0, kPageY, kBandW, kUsedH, slideBuffer, 0, 0, SRCCOPY);
    BitBlt(BackBuffer(), kBandW - c, kPageY, c, kUsedH, page, 0, 0, SRCPAINT);
    ShowPageStrip();
    // Timer ticks and mouse presses run nested meanwhile; Busy keeps them harmless.
    while (GetTickCount() - t0 < uint32_t(kFrameMs)) Application.ProcessMessagesWait(t0 + kFrameMs);
  } while (c != kUsedW);
}

}  // namespace

void DrawHelpLine(HDC page, uint16_t line, int y) {
  if (line < 1 || line > kHelpCapacity) return;
  int x = 10;
  RunHelpMarkup(HelpLines[line].Text.View(), HelpFont,
                [&](std::string_view text, const THelpFont& f) {
                  // "DEFAULT" names no installed face: the script family decides what answers it.
                  HFONT font = CreateFontA(-f.CharHeight, f.CharWidth, 0, 0, f.Weight, f.Italic,
                                           f.Underline, f.StrikeOut, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                           CLIP_LH_ANGLES, PROOF_QUALITY, FF_SCRIPT, "DEFAULT");
                  HFONT previous = SelectObject(page, font);
                  const THelpColour& colour = HelpColours[f.Colour <= kHelpColours ? f.Colour : 0];
                  // The highlight one pixel up and left, the main colour over it.
                  SetTextColor(page, colour.Highlight);
                  TextOutA(page, x - 1, y - 1, text);
                  SetTextColor(page, colour.Main);
                  TextOutA(page, x, y, text);
                  TSize size;
                  GetTextExtentPoint32A(page, text.data(), int(text.size()), &size);
                  x += size.cx;
                  SelectObject(page, previous);
                  DeleteObject(font);
                });
}

uint16_t HelpLinesThatFit(uint16_t start) {
  int k = start, total = 0;
  do {
    // The last line's own height never counts: nothing follows it on the page.
    total = k < HelpLineCount ? total + LineHeight(k) : 381;  // past the page: done
    ++k;
  } while (total <= kLastBaseline - kFirstBaseline);  // 340: the room below the first line
  return uint16_t(k - 1 - start);
}

void RenderHelpPage(THelpCommand command) {
  Game.Busy = true;
  HelpFont = {};
  TOffscreen HelpPage(kPageW, kPageH);
  std::optional<TOffscreen> SlideBuffer;
  if (command == hcShow) SlideBuffer.emplace(kBandW, kUsedH);
  HDC page = &HelpPage.Canvas;

  PaintBackground(mpNone);
  BitBlt(page, 0, 0, kUsedW, kUsedH, page, 0, 0, BLACKNESS);
  SetBkMode(page, TRANSPARENT);
  SetTextAlign(page, TA_LEFT | TA_BASELINE);

  // The top line is always drawn, each further one while its baseline is at most 370.
  int line = Game.HelpTopLine, y = kFirstBaseline;
  do {
    DrawHelpLine(page, uint16_t(line), y);
    y += LineHeight(line);
    ++line;
  } while (y <= kLastBaseline && line <= HelpLineCount);

  if (SlideBuffer) {
    SlideIn(page, &SlideBuffer->Canvas);
  } else {
    BitBlt(BackBuffer(), kPageX, kPageY, kUsedW, kUsedH, page, 0, 0, SRCPAINT);
    ShowPageStrip();
  }
  Game.HelpShowing = true;
  Game.Busy = false;
}

namespace {
// Where the top line goes by one command, from the top line from.
int TopLineAfter(THelpCommand command, int from) {
  // Counted from the top line before the command.
  const int f = HelpLinesThatFit(uint16_t(from));
  const int count = HelpLineCount;
  int top = from;
  switch (command) {
    case hcShow: break;
    case hcLineDown:
      ++top;
      if (top + f > count) top = count - f;
      break;
    case hcLineUp: --top; break;
    case hcPageDown:
      if (top + f > count)
        top = count - f;
      else
        top += f;
      // Left alone, page down would walk on until only the last line shows; it stops
      // where line down stops, at the first line from which the rest fits.
      if (top > LastTopLine()) top = std::max(LastTopLine(), from);
      break;
    case hcPageUp: top = f < top ? top - f : 1; break;
  }
  // Never above the first line, and never past the table.
  return std::clamp(top, 1, int(kHelpCapacity));
}
}  // namespace

void ScrollHelp(THelpCommand command) {
  Game.MenuPage = mpNone;
  Game.HelpTopLine = uint16_t(TopLineAfter(command, Game.HelpTopLine));
  RenderHelpPage(command);
  PresentPlayArea();
}

void ScrollHelpLines(int lines) {
  if (lines == 0) return;
  const THelpCommand step = lines > 0 ? hcLineDown : hcLineUp;
  // Past the whole table every further step stays where the last one stopped.
  const int steps = std::min(lines > 0 ? lines : -lines, int(kHelpCapacity));
  Game.MenuPage = mpNone;
  int top = Game.HelpTopLine;
  for (int i = 0; i < steps; ++i) top = TopLineAfter(step, top);
  Game.HelpTopLine = uint16_t(top);
  RenderHelpPage(step);
  PresentPlayArea();
}
