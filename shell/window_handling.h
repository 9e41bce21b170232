// Dragging the window by its title bar, hiding it, bringing it back.
#pragma once

#include <cstdint>

// How HideWindow hides: the hide button minimises to the task bar; F12 and the menu's
// "verstecken (F12)" collapse the window to nothing.
enum THideMode : uint8_t { hmMinimise = 1, hmCollapse = 2 };

// Called by Image2MouseDown for a press in a drag zone of the title bar.
void BeginDrag();
// Called by Timer1Timer on every tick while Dragging.
void DragMove();
// Minimises or collapses the window. Returns once F12 is up.
void HideWindow(THideMode mode);
// State normal, height 464. Returns once F12 is up.
void RestoreWindow();
