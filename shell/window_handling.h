// Dragging the window by its title bar, hiding it, bringing it back.
#pragma once

#include <cstdint>

enum : uint8_t { hmMinimise = 1, hmCollapse = 2 };

// Called by Image2MouseDown for a press in a drag zone of the title bar.
void BeginDrag();
// Called by Timer1Timer on every tick while Dragging.
void DragMove();
// Mode 1 minimises, any other mode collapses the window to nothing. Returns once F12 is up.
void HideWindow(uint8_t mode);
// State normal, height 464. Returns once F12 is up.
void RestoreWindow();
