// Mouse buttons from the X server's own events: SDL's button state misses the release
// when the window is unmapped under a held button (a hide by mouse), and then drops the
// next press as a repeat.
#pragma once

#include <SDL.h>

// A mouse button event of the X server, taken from SDL's window-system event; false for
// any other event.
struct TRawButton {
  bool Pressed = false;
  int Button = 0;  // 1 left, 2 middle, 3 right, more: wheel and side buttons
  int X = 0, Y = 0;
};
bool X11ButtonOf(const SDL_Event& e, TRawButton& out);
