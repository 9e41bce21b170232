// The types the toolkit and a window backend exchange: the keys, points, mouse buttons
// and the window system's events. Below both, so the seam needs nothing of the toolkit.
#pragma once

#include <string>

// Virtual keys the game polls and a backend reports through KeyDown.
enum : int {
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,  // polled by a replay's viewer; also a KeyPress of the window
  VK_PRIOR = 0x21,  // Page Up
  VK_NEXT = 0x22,   // Page Down
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_F12 = 0x7B,
  VK_P = 0x50,  // the letter key P: only a KeyPress of the window, never polled
};

struct TPoint {
  int X = 0, Y = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

struct TBackendEvent {
  enum TKind {
    None,
    MouseDown,         // X, Y in window coordinates, Button
    MouseUp,           // X, Y in window coordinates, Button
    TextInput,         // Text: UTF-8, one or more characters
    Backspace,         // the Backspace key, for the edit field
    Expose,            // the window must be repainted
    CloseRequest,      // the window system asks the window to close
    Minimized,         // the window was minimised from outside
    Restored,          // the window was brought back from the task bar
    Moved,             // X, Y: where the window stands on the screen now, whoever moved it
    ToggleFullscreen,  // the user pressed F11 or Alt+Enter in the window
    // Recorded by kind number: new kinds go at the end, so old recordings keep their meaning.
    Wheel,     // Y: notches of the mouse wheel over the window, positive away from the user
    KeyPress,  // X: the key pressed in the window (VK_ESCAPE or VK_P), not a repeat
  };
  TKind Kind = None;
  int X = 0, Y = 0;
  TMouseButton Button = mbLeft;
  std::string Text;
};
