// The backends the program can run on.
#pragma once

#include <memory>

#include "platform/core/seam/backend.h"

// What the command line chooses about the window system.
struct TBackendOptions {
  int Scale = 0;            // 1..4; 0 = from the desktop's scale
  bool Fullscreen = false;  // the window opens fullscreen
};

// The real window system (SDL2, with X11 for the whole keyboard's state). Throws
// std::runtime_error with one clear line when there is no display.
// Scale above 1 shows every pixel as a Scale x Scale block, as large as fits the screen.
// The window opens where the whole of it lies on the monitor's work area.
std::unique_ptr<TBackend> CreateWindowBackend(const TBackendOptions& options = {});
