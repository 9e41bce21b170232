// Helpers shared by the menu tests: single ticks, and what a stud or a title-bar button
// shows, compared with the pictures it is made of.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "menus/menu_pages.h"
#include "presentation/menu_panel.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace menu_test {

// Runs the program up to and including the next timer tick, and no further.
inline void OneTick(TProgram& p) { p.RunUntil(Form1->Timer1->NextDue); }

// Puts the cursor on a window point and lets one tick run the hover test.
inline void HoverAt(TProgram& p, int windowX, int windowY) {
  p.MoveCursor(windowX, windowY);
  OneTick(p);
}
inline void HoverItem(TProgram& p, int item) {
  const THotspot& h = Hotspots[item];
  HoverAt(p, h.X + h.W / 2, h.Y + h.H / 2);
}
// A window point on no hotspot, over the background.
inline void HoverNowhere(TProgram& p) { HoverAt(p, 60, 400); }

// A stud's 44 x 43 glow rectangle sits at the back buffer's (x - 5, y - 5) and the
// window's (x - 2, y - 2). Lit: the panel's own pixels ORed with the glow; dark: the
// panel's own pixels.
enum TStud { kDark, kLit };
inline ::testing::AssertionResult StudShows(TProgram& p, int item, TStud want) {
  const THotspot& h = Hotspots[item];
  bool glowSeen = false;
  for (int dy = 0; dy < 43; ++dy)
    for (int dx = 0; dx < 44; ++dx) {
      const uint32_t panel = TProgram::PicturePixel(MenuPanel(), h.X - 165 + dx, h.Y - 103 + dy);
      const uint32_t lit = panel | TProgram::PicturePixel(StudGlow(), dx, dy);
      if (lit != panel) glowSeen = true;
      const uint32_t expected = want == kLit ? lit : panel;
      const uint32_t bb = p.BackBufferPixel(h.X - 5 + dx, h.Y - 5 + dy);
      const uint32_t win = p.FormPixel(h.X - 2 + dx, h.Y - 2 + dy);
      if (bb != expected || win != expected)
        return ::testing::AssertionFailure()
               << "stud " << item << " is not " << (want == kLit ? "lit" : "dark") << " at (" << dx
               << ", " << dy << "): back buffer " << std::hex << bb << ", window " << win
               << ", expected " << expected;
    }
  if (!glowSeen)
    return ::testing::AssertionFailure() << "the glow picture adds nothing to stud " << item;
  return ::testing::AssertionSuccess();
}

// The three title-bar buttons: lit from their lit pictures, unlit from the title bar.
inline ::testing::AssertionResult ButtonShows(TProgram& p, int item, TStud want) {
  struct TPlace {
    int X, Y, W, H;
    HDC Lit;
    int SX, SY;
  };
  const TPlace place[] = {{},
                          {348, 14, 74, 33, OptionsButtonLit(), 0, 0},
                          {558, 2, 33, 33, WindowButtonsLit(), 0, 0},
                          {592, 2, 33, 33, WindowButtonsLit(), 34, 0}};
  const TPlace& b = place[item];
  bool differs = false;
  for (int dy = 0; dy < b.H; ++dy)
    for (int dx = 0; dx < b.W; ++dx) {
      const uint32_t unlit = TProgram::PicturePixel(TitleBar(), b.X + dx, b.Y + dy);
      // The lit close button's cell is one column short of 33 in its 66-pixel sheet: the
      // copy is cut at the sheet's edge and that column stays unlit.
      const bool inSheet = b.SX + dx < PictureOf(b.Lit).Width;
      const uint32_t lit = inSheet ? TProgram::PicturePixel(b.Lit, b.SX + dx, b.SY + dy) : unlit;
      if (lit != unlit) differs = true;
      const uint32_t expected = want == kLit ? lit : unlit;
      const uint32_t bb = p.BackBufferPixel(b.X + dx, b.Y + dy);
      const uint32_t win = p.FormPixel(b.X + 3 + dx, b.Y + 3 + dy);
      if (bb != expected || win != expected)
        return ::testing::AssertionFailure()
               << "button " << item << " is not " << (want == kLit ? "lit" : "unlit") << " at ("
               << dx << ", " << dy << ")";
    }
  if (!differs)
    return ::testing::AssertionFailure() << "button " << item << " looks the same lit and unlit";
  return ::testing::AssertionSuccess();
}

}  // namespace menu_test
