// The menu panel and the title-bar buttons: where the hotspots lie, what the pages say,
// and how a lit button, a glowing stud and a check mark are drawn.
//
// Hotspots are in window coordinates for the hit test, but the drawing below uses a
// hotspot's corner (x, y) directly as a back-buffer point: a stud's glow goes to the
// back buffer at (x - 5, y - 5), which the window shows at (x - 2, y - 2). The panel
// lies at (160, 98) of the back buffer, so a stud's own pixels are the panel picture's
// (x - 165, y - 103).
#include "presentation/menu_panel.h"

#include "state/difficulty.h"
#include "state/form.h"

// clang-format off
const THotspot Hotspots[kHotspotCount + 1] = {
    {},
    {346, 15, 74, 33},  // 1 options button
    {565, 7, 21, 21},   // 2 hide button
    {595, 7, 21, 21},   // 3 close button
    {198, 152, 32, 32}, // 4 left column, top stud
    {175, 198, 32, 32}, // 5
    {173, 247, 32, 32}, // 6
    {190, 293, 32, 32}, // 7 left column, bottom stud
    {394, 152, 32, 32}, // 8 right column, top stud
    {414, 198, 32, 32}, // 9
    {416, 247, 32, 32}, // 10
    {396, 293, 32, 32}, // 11 right column, bottom stud
};
// clang-format on

// Live studs per page, counted from item 4: the main page leaves item 11 dark.
const uint8_t ItemsPerPage[3] = {0, 7, 8};

// Text k belongs to item k + 3: texts 1..4 stand left of the left column, 5..8 right of
// the right column. The settings page names the difficulties 1..4 on its first four.
const char* const MenuLabels[3][kMenuItems + 1] = {
    {},
    {"", "neues Spiel", "weiterspielen", "Highscore", "Anleitung", "Einstellungen",
     "verstecken (F12)", "Beenden", ""},
    {"", Difficulties[1].Name, Difficulties[2].Name, Difficulties[3].Name, Difficulties[4].Name,
     "Ger\xE4usche AN/AUS",
     "zur\xFC"
     "ck",
     "verstecken (F12)", "Beenden"},
};

namespace {
constexpr int kGlowW = 44, kGlowH = 43;

// The right part of the title bar, where the three buttons lie.
void PresentTitleButtons() { BitBlt(FormCanvas(), 333, 3, 310, 60, BackBuffer(), 330, 0, SRCCOPY); }

void PresentStud(const THotspot& h) {
  BitBlt(FormCanvas(), h.X - 2, h.Y - 2, kGlowW, kGlowH, BackBuffer(), h.X - 5, h.Y - 5, SRCCOPY);
}
}  // namespace

void HighlightOn(uint8_t item) {
  HDC bb = BackBuffer();
  if (item == 1) {
    BitBlt(bb, 348, 14, 74, 33, OptionsButtonLit(), 0, 0, SRCCOPY);
    PresentTitleButtons();
  } else if (item == 2 || item == 3) {
    const int cell = 34 * (item - 2);
    BitBlt(bb, 558 + cell, 2, 33, 33, WindowButtonsLit(), cell, 0, SRCCOPY);
    PresentTitleButtons();
  } else if (item >= 4 && item <= kHotspotCount) {
    if (Game.MenuPage == mpNone || item - 4 >= ItemsPerPage[Game.MenuPage]) return;
    const THotspot& h = Hotspots[item];
    BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, StudGlow(), 0, 0, SRCPAINT);
    PresentStud(h);
  }
}

void HighlightOff(uint8_t item) {
  HDC bb = BackBuffer();
  if (item >= 1 && item <= 3) {
    BitBlt(bb, 330, 0, 310, 60, TitleBar(), 330, 0, SRCCOPY);
    PresentTitleButtons();
  } else if (item >= 4 && item <= kHotspotCount) {
    // No test of ItemsPerPage here: putting the panel's pixels back on a dead stud is
    // harmless. The marks go on again, so a marked stud keeps its glow.
    if (Game.MenuPage == mpNone) return;
    const THotspot& h = Hotspots[item];
    BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, MenuPanel(), h.X - 165, h.Y - 103, SRCCOPY);
    DrawMenuMarks(mmBackBufferOnly);
    PresentStud(h);
  }
}

void DrawMenuMarks(TMarkMode mode) {
  HDC bb = BackBuffer();
  for (int k = 1; k <= kMenuItems; ++k) {
    const THotspot& h = Hotspots[k + 3];
    if (Game.MenuMarks[k])
      BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, StudGlow(), 0, 0, SRCPAINT);
    else  // the panel's own pixels: removes any glow from that stud
      BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, MenuPanel(), h.X - 165, h.Y - 103, SRCCOPY);
  }
  if (mode == mmShow) BitBlt(FormCanvas(), 3, 73, 620, 380, bb, 0, 70, SRCCOPY);
}

void DrawMenuLabels(TMenuPage page) {
  if (page != mpMain && page != mpSettings) return;
  HDC bb = BackBuffer();
  SetBkMode(bb, TRANSPARENT);
  // No installed face is called "DEFAULT": the font matching picks a script face by the
  // other parameters.
  HFONT font = CreateFontA(-16, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_LH_ANGLES, PROOF_QUALITY, DEFAULT_PITCH | FF_SCRIPT, "DEFAULT");
  HFONT previous = SelectObject(bb, font);
  SetTextColor(bb, RGB(255, 255, 255));
  SetTextAlign(bb, TA_RIGHT | TA_TOP);
  for (int k = 1; k <= 4; ++k) {
    const THotspot& h = Hotspots[k + 3];
    TextOutA(bb, h.X - 20, h.Y + 3, MenuLabels[page][k]);
  }
  // Left alignment stays in force afterwards: the banners and the high-score screen
  // draw their texts relying on it.
  SetTextAlign(bb, TA_LEFT | TA_TOP);
  for (int k = 5; k <= kMenuItems; ++k) {
    const THotspot& h = Hotspots[k + 3];
    TextOutA(bb, h.X + 45, h.Y + 3, MenuLabels[page][k]);
  }
  SelectObject(bb, previous);
  DeleteObject(font);
}
