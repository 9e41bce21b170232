// The window backend of Linux: the SDL window, behind the scaling layer, which places it on
// the screen and makes fullscreen.
#include "platform/core/seam/window_backend.h"

#include <algorithm>
#include <memory>

#include "platform/core/seam/scaled_backend.h"
#include "platform/backends/sdl/sdl_backend.h"

std::unique_ptr<TBackend> CreateWindowBackend(const TBackendOptions& options) {
  auto sdl = std::make_unique<TSdlBackend>();
  bool asked = options.Scale > 0;
  int scale = asked ? options.Scale : sdl->DesktopScale();
  // Also at scale 1: it places the window on the screen and makes fullscreen.
  auto scaled = std::make_unique<TScaledBackend>(std::move(sdl), std::max(scale, 1), asked);
  scaled->StartFullscreen(options.Fullscreen);
  return scaled;
}
