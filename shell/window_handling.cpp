// Dragging the window by its title bar, hiding it and bringing it back.
#include "shell/window_handling.h"

#include "state/form.h"
#include "state/game_state.h"

void BeginDrag() {
  Game.Dragging = true;
  Game.DragCursorX = int16_t(GetCursorPos().X);
  Game.DragCursorY = int16_t(GetCursorPos().Y);
  Game.DragLeft = int16_t(Form1->Left());
  Game.DragTop = int16_t(Form1->Top());
}

void DragMove() {
  // No limits: the window may go partly or wholly off the screen.
  Form1->SetLeft(GetCursorPos().X + Game.DragLeft - Game.DragCursorX);
  Form1->SetTop(GetCursorPos().Y + Game.DragTop - Game.DragCursorY);
}

namespace {
// Blocks the one thread while F12 is held, so one press never hides and restores in
// turn. It sleeps between looks instead of burning a core.
void WaitForF12Release() {
  while (GetAsyncKeyState(VK_F12) < 0) Sleep(10);
}
}  // namespace

void HideWindow(THideMode mode) {
  Game.Hidden = true;
  if (mode == hmMinimise)
    Form1->SetWindowState(wsMinimized);
  else
    Form1->SetHeight(0);
  WaitForF12Release();
}

void RestoreWindow() {
  Game.Hidden = false;
  Form1->SetWindowState(wsNormal);
  Form1->SetHeight(464);
  WaitForF12Release();
}
