// The eleven hotspots, the two menu pages with their texts and marks, and hover lighting.
//
// Hotspots are in window coordinates for the hit test, but the drawing below uses a
// hotspot's corner (x, y) directly as a back-buffer point: a stud's glow goes to the
// back buffer at (x - 5, y - 5), which the window shows at (x - 2, y - 2). The panel
// lies at (160, 98) of the back buffer, so a stud's own pixels are Image14's
// (x - 165, y - 103).
#include "menus/menu_pages.h"

#include "shell/form.h"
#include "shell/game_state.h"
#include "shell/window.h"

// clang-format off
const THotspot Hotspots[12] = {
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
// the right column.
const char* const MenuLabels[3][9] = {
    {},
    {"", "neues Spiel", "weiterspielen", "Highscore", "Anleitung", "Einstellungen",
     "verstecken (F12)", "Beenden", ""},
    {"", "Training", "leicht", "schwer", "extrem", "Ger\xE4usche AN/AUS",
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

void ClearMarks() {
  for (int k = 1; k <= 8; ++k) Game.MenuMarks[k] = false;
}
}  // namespace

void UpdateHover() {
  // The cursor read afresh for each coordinate. A point left of or above the window
  // is negative and hits nothing.
  const int mx = GetCursorPos().X - Form1->Left();
  const int my = GetCursorPos().Y - Form1->Top();
  const uint8_t old = Game.HoverItem;
  Game.HoverItem = 0;
  for (uint8_t item = 1; item <= 11; ++item) {
    const THotspot& h = Hotspots[item];
    // Strict on all four sides: a rectangle's own border lines do not count.
    if (h.X < mx && mx < h.X + h.W && h.Y < my && my < h.Y + h.H) {
      // The studs count only while a page is on the panel; the first rectangle hit
      // ends the search even when it was not taken.
      if (item <= 3 || Game.MenuPage != mpNone) Game.HoverItem = item;
      break;
    }
  }
  if (Game.LastHoverItem != 0 && Game.HoverItem != old) HighlightOff(Game.LastHoverItem);
  if (Game.HoverItem != old && Game.HoverItem != 0) HighlightOn(Game.HoverItem);
  Game.LastHoverItem = Game.HoverItem;
}

void HighlightOn(uint8_t item) {
  HDC bb = BackBuffer();
  if (item == 1) {
    BitBlt(bb, 348, 14, 74, 33, &Form1->Image3->Canvas, 0, 0, SRCCOPY);
    PresentTitleButtons();
  } else if (item == 2 || item == 3) {
    const int cell = 34 * (item - 2);
    BitBlt(bb, 558 + cell, 2, 33, 33, &Form1->Image6->Canvas, cell, 0, SRCCOPY);
    PresentTitleButtons();
  } else if (item >= 4 && item <= 11) {
    if (Game.MenuPage == mpNone || item - 4 >= ItemsPerPage[Game.MenuPage]) return;
    const THotspot& h = Hotspots[item];
    BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, &Form1->Image15->Canvas, 0, 0, SRCPAINT);
    PresentStud(h);
  }
}

void HighlightOff(uint8_t item) {
  HDC bb = BackBuffer();
  if (item >= 1 && item <= 3) {
    BitBlt(bb, 330, 0, 310, 60, &Form1->Image2->Canvas, 330, 0, SRCCOPY);
    PresentTitleButtons();
  } else if (item >= 4 && item <= 11) {
    // No test of ItemsPerPage here: putting the panel's pixels back on a dead stud is
    // harmless. The marks go on again, so a marked stud keeps its glow.
    if (Game.MenuPage == mpNone) return;
    const THotspot& h = Hotspots[item];
    BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, &Form1->Image14->Canvas, h.X - 165, h.Y - 103,
           SRCCOPY);
    DrawMenuMarks(1);
    PresentStud(h);
  }
}

void DrawMenuMarks(uint8_t mode) {
  HDC bb = BackBuffer();
  for (int k = 1; k <= 8; ++k) {
    const THotspot& h = Hotspots[k + 3];
    if (Game.MenuMarks[k])
      BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, &Form1->Image15->Canvas, 0, 0, SRCPAINT);
    else  // the panel's own pixels: removes any glow from that stud
      BitBlt(bb, h.X - 5, h.Y - 5, kGlowW, kGlowH, &Form1->Image14->Canvas, h.X - 165, h.Y - 103,
             SRCCOPY);
  }
  if (mode == 2) BitBlt(FormCanvas(), 3, 73, 620, 380, bb, 0, 70, SRCCOPY);
}

void DrawMenuLabels(uint8_t page) {
  if (page < 1 || page > 2) return;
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
  for (int k = 5; k <= 8; ++k) {
    const THotspot& h = Hotspots[k + 3];
    TextOutA(bb, h.X + 45, h.Y + 3, MenuLabels[page][k]);
  }
  SelectObject(bb, previous);
  DeleteObject(font);
}

void ShowMainMenu() {
  ClearMarks();
  // A game that was running is paused and can be resumed with "weiterspielen".
  if (Game.Running) Game.CanContinue = true;
  Game.Running = false;
  Game.HelpShowing = false;
  Game.MenuPage = mpMain;
  PaintBackground(mpMain);
  PresentPlayArea();
  // The hover state is not told of the repaint: a stud under a resting cursor stays
  // dark until the cursor leaves it and comes back.
}

void ShowSettingsMenu() {
  ClearMarks();
  if (Game.Difficulty >= 1 && Game.Difficulty <= 4) Game.MenuMarks[Game.Difficulty] = true;
  if (Game.SoundOn) Game.MenuMarks[5] = true;
  Game.MenuPage = mpSettings;
  PaintBackground(mpSettings);
  DrawMenuMarks(1);
  PresentPlayArea();
}
