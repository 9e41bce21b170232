// The two menu pages, the hover test that lights the hotspot under the cursor, and the
// settings page's commands.
#include "menus/menu_pages.h"

#include "presentation/menu_panel.h"
#include "presentation/play_area.h"
#include "state/difficulty.h"
#include "state/form.h"
#include "state/game_state.h"

namespace {
void ClearMarks() {
  for (int k = 1; k <= kMenuItems; ++k) Game.MenuMarks[k] = false;
}
}  // namespace

void UpdateHover() {
  // The cursor read afresh for each coordinate. A point left of or above the window
  // is negative and hits nothing.
  const int mx = GetCursorPos().X - Form1->Left();
  const int my = GetCursorPos().Y - Form1->Top();
  const uint8_t old = Game.HoverItem;
  Game.HoverItem = 0;
  for (uint8_t item = 1; item <= kHotspotCount; ++item) {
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
  if (IsDifficulty(Game.Difficulty)) Game.MenuMarks[Game.Difficulty] = true;
  if (Game.SoundOn) Game.MenuMarks[5] = true;
  Game.MenuPage = mpSettings;
  PaintBackground(mpSettings);
  DrawMenuMarks(mmBackBufferOnly);
  PresentPlayArea();
}

void ChooseDifficulty(uint8_t item) {
  // Choosing the one already chosen still clicks and redraws the marks. A paused game
  // plays on at the new difficulty: everything reads it directly.
  if (IsDifficulty(Game.Difficulty)) Game.MenuMarks[Game.Difficulty] = false;
  Game.Difficulty = uint8_t(item - 3);
  Game.MenuMarks[Game.Difficulty] = true;
  DrawMenuMarks(mmShow);
}

void ToggleSound() {
  // The click was requested before the switch: it is heard only when sound goes off.
  Game.SoundOn = !Game.SoundOn;
  Game.MenuMarks[5] = Game.SoundOn;
  DrawMenuMarks(mmShow);
}
