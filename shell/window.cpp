// The window's own events: the frame drawn on every repaint, and the close.
#include "state/form.h"
#include "state/game_state.h"
#include "state/sounds.h"

void TForm1::FormPaint() {
  // One pixel outside the back buffer's frame: white top and left, grey bottom and right.
  HDC dc = Canvas();
  const int w = Width(), h = Height();
  MoveTo(dc, 1, h - 2);
  SetPenColor(dc, RGB(128, 128, 128));
  LineTo(dc, w - 2, h - 2);
  LineTo(dc, w - 2, 2);
  SetPenColor(dc, RGB(255, 255, 255));
  LineTo(dc, 2, 2);
  LineTo(dc, 2, h - 2);
  // A window brought back from the task bar repaints: that is what resumes play.
  Game.Hidden = false;
}

void TForm1::FormClose() {
  // A sequence still finishing after the close may request a sound: the released slots
  // then keep it silent.
  for (int i = 1; i <= kSoundCount; ++i) {
    Sounds[i].Data = nullptr;
    Sounds[i].Size = 0;
  }
}
