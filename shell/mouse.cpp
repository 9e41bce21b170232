// The mouse: dragging the title bar, held scrolling on the help page, and the command
// of the hotspot under the cursor.
//
// A press runs the command of the item that the last tick's hover test found, not of
// a fresh hit test of the press position; the position only decides the drag and the
// help scrolling. So a stud the cursor has just entered acts only after a tick.
#include "help/help_page.h"
#include "shell/commands.h"
#include "shell/window_handling.h"
#include "state/form.h"
#include "state/game_state.h"

// X and Y are back-buffer coordinates; the button and the shift state are not looked at,
// so any button acts.
void TForm1::Image2MouseDown(TMouseButton, TShiftState, int x, int y) {
  // The title bar left of the options button, and a strip along the top edge from the
  // options button to just before the hide button. A press near the top of the options
  // button both drags and opens the menu.
  if ((y < 60 && x < 346) || (346 < x && x < 560 && y < 17)) BeginDrag();

  // Held scrolling of the help page, repeated by GameTick until the release.
  if (Game.HelpShowing) {
    if (60 < y && y < 240) Game.HelpScrollHeld = hcLineUp;
    if (y > Height() - 170) Game.HelpScrollHeld = hcLineDown;
  }

  RunHotspotCommand(Game.HoverItem);
}

void TForm1::Image2MouseUp(TMouseButton, TShiftState, int, int) {
  Game.Dragging = false;
  Game.HelpScrollHeld = 0;
}

// The wheel scrolls the help page three lines a notch, as Up and Down step it.
void TForm1::FormMouseWheel(int notches) {
  if (Game.HelpShowing && !Game.Busy) ScrollHelpLines(-3 * notches);
}
