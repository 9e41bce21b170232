// The SDL backend's part in scaling: the screen, the desktop's scale, and presenting
// a scaled rectangle straight into the window's pixels (no picture in between: at
// scale 2 the window has four times the pixels, and each is written once).
#include "platform/backends/sdl/sdl_backend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/core/seam/scaled_backend.h"
#include "platform/core/seam/window_place.h"

TRect TSdlBackend::ScreenBounds() {
  int display = FWindow ? SDL_GetWindowDisplayIndex(FWindow) : 0;
  SDL_Rect r{};
  if (display < 0) return {};
  // Without the desktop's panels where the window manager says where they are.
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0)
    return {};
  return {r.x, r.y, r.w, r.h};
}

TRect TSdlBackend::MonitorAt(TPoint p, bool workArea) {
  int display = 0;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) == 0 && p.X >= r.x && p.X < r.x + r.w && p.Y >= r.y &&
        p.Y < r.y + r.h) {
      display = i;
      break;
    }
  }
  SDL_Rect r{};
  // The usable bounds are _NET_WORKAREA's part of the monitor on X11 where the window
  // manager sets it, and the whole monitor where none does.
  if (workArea && SDL_GetDisplayUsableBounds(display, &r) == 0 && r.w > 0 && r.h > 0)
    return {r.x, r.y, r.w, r.h};
  if (SDL_GetDisplayBounds(display, &r) != 0) return {};
  return {r.x, r.y, r.w, r.h};
}

int TSdlBackend::DesktopScale() {
  const char* gdk = std::getenv("GDK_SCALE");
  const char* driver = SDL_GetCurrentVideoDriver();
  bool x11 = driver && std::string(driver) == "x11";
  int n = DesktopScaleFrom(gdk, x11 && !(gdk && *gdk) ? X11ResourceDatabase() : std::string());
  return n > 0 ? n : 1;
}

bool TSdlBackend::PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) {
  if (scale < 1) return false;
  if (!FWindow || FCollapsed) return true;
  if (form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) return true;
  TWindowPixels wp;
  if (!LockWindowPixels(wp)) return true;
  FPresentAll = true;  // the window's pixels no longer hold the form one to one
  uint8_t* base = wp.Base;
  const bool direct = wp.Format == SDL_PIXELFORMAT_RGB888 && wp.Pitch % 4 == 0;
  FScaledRects.clear();
  for (int i = 0; i < count; ++i) {
    const TRect& r = parts[i];
    // Only whole blocks, of what both the form and the window have (right after a
    // resize they may briefly differ).
    int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
    int x1 = std::min({r.X + r.W, form.Width, wp.W / scale});
    int y1 = std::min({r.Y + r.H, form.Height, wp.H / scale});
    if (x1 <= x0 || y1 <= y0) continue;
    TRect c{x0, y0, x1 - x0, y1 - y0};
    if (direct) {
      ScalePixels(form, c, scale, reinterpret_cast<uint32_t*>(base), size_t(wp.Pitch) / 4);
    } else {
      // Another pixel format: scale one row of blocks at a time, then convert it.
      TSurface row(c.W, 1);
      std::vector<uint32_t> wide(size_t(c.W) * size_t(scale) * size_t(scale));
      for (int y = c.Y; y < c.Y + c.H; ++y) {
        std::copy(form.Row(y) + c.X, form.Row(y) + c.X + c.W, row.Row(0));
        ScalePixels(row, {0, 0, c.W, 1}, scale, wide.data(), size_t(c.W) * size_t(scale));
        uint8_t* dst = base + size_t(scale) * size_t(y) * size_t(wp.Pitch) +
                       size_t(scale) * size_t(c.X) * size_t(wp.BytesPerPixel);
        SDL_ConvertPixels(c.W * scale, scale, SDL_PIXELFORMAT_RGB888, wide.data(), c.W * scale * 4,
                          wp.Format, dst, wp.Pitch);
      }
    }
    FScaledRects.push_back({scale * c.X, scale * c.Y, scale * c.W, scale * c.H});
  }
  // One update for all.
  SendWindowPixels(FScaledRects.data(), int(FScaledRects.size()));
  return true;
}
