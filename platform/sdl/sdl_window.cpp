// The SDL backend's one window: opening, bounds, collapse, minimise, focus, presenting.
//
// The window is borderless and not resizable by the user: the program draws its own
// title bar and moves the window itself, setting left and top on every tick of a drag.
// A height of 0 cannot exist on X11, so "collapsed" hides (unmaps) the window and
// remembers that it did; a later height above 0 shows it again and asks for a repaint.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/cp1252.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/startup_trace.h"
#include "platform/messages.h"

namespace {

// Black is the icon's background: transparent there, opaque everywhere else.
void SetIcon(SDL_Window* window, const TSurface& icon) {
  if (icon.Width <= 0 || icon.Height <= 0 ||
      icon.Pixels.size() < size_t(icon.Width) * size_t(icon.Height))
    return;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, icon.Width, icon.Height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  for (int y = 0; y < icon.Height; ++y) {
    const uint32_t* src = icon.Row(y);
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < icon.Width; ++x) {
      uint32_t p = src[x] & 0xFFFFFFu;
      dst[x] = p == 0 ? 0 : (0xFF000000u | p);
    }
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

}  // namespace

void TSdlBackend::OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                             int h) {
  if (FWindow) {
    SDL_DestroyWindow(FWindow);
    FWindow = nullptr;
  }
  FCaption = Utf8FromCp1252(caption);
  bool collapsed = h <= 0;
  // No SDL_WINDOW_RESIZABLE: SDL then pins the size hints, so a window manager offers
  // no resizing. No SDL_WINDOW_ALLOW_HIGHDPI: one window pixel is one screen pixel.
  Uint32 flags = SDL_WINDOW_BORDERLESS | (collapsed ? SDL_WINDOW_HIDDEN : 0);
  FWindow = SDL_CreateWindow(FCaption.c_str(), x, y, std::max(w, 1), collapsed ? 1 : h, flags);
  if (!FWindow) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  FCollapsed = collapsed;
  FPresentFailed = false;
  FSleepOnConnection = X11ConnectionOf(FWindow, FConnection);
  FPresentAll = true;
  FShownSurface = nullptr;
  SetIcon(FWindow, icon);
  SetTextInput(FTextInput);
  ShowPendingError();
}

void TSdlBackend::ShowCollapsed() {
  SDL_ShowWindow(FWindow);
  FCollapsed = false;
  FPresentAll = true;
  // The X server sends an Expose for the newly mapped window too, but the toolkit's
  // repaint must not hang on it.
  TBackendEvent e;
  e.Kind = TBackendEvent::Expose;
  Push(std::move(e));
}

void TSdlBackend::SetBounds(int x, int y, int w, int h) {
  if (!FWindow) return;
  // Only what changed goes to the server: a drag sets left and top apart on every
  // tick, and each request is a round trip.
  int cx = 0, cy = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(FWindow, &cx, &cy);
  SDL_GetWindowSize(FWindow, &cw, &ch);
  if (x != cx || y != cy) SDL_SetWindowPosition(FWindow, x, y);
  int nw = std::max(w, 1);
  int nh = h > 0 ? h : ch;  // collapsed keeps its last real height for later
  if (nw != cw || nh != ch) {
    SDL_SetWindowSize(FWindow, nw, nh);
    FPresentAll = true;
  }
  if (h <= 0) {
    if (!FCollapsed) {
      SDL_HideWindow(FWindow);
      FCollapsed = true;
    }
  } else if (FCollapsed) {
    ShowCollapsed();  // after the resize, so it maps at its new size
  }
}

void TSdlBackend::Minimize() {
  // Needs a window manager; without one SDL can only ask and nothing happens.
  if (FWindow) SDL_MinimizeWindow(FWindow);
}

void TSdlBackend::Restore() {
  if (!FWindow) return;
  if (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_MINIMIZED) {
    SDL_RestoreWindow(FWindow);
    FPresentAll = true;
  }
  if (FCollapsed) ShowCollapsed();
}

bool TSdlBackend::HasFocus() {
  return FWindow && !FCollapsed && (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void TSdlBackend::Present(const TSurface& form, const TRect& r) {
  if (!FWindow || FCollapsed) return;
  SDL_Surface* ws = SDL_GetWindowSurface(FWindow);
  if (!ws) {
    if (!FPresentFailed)
      std::fprintf(stderr, "%s\n",
                   TrFormat("mrwuzzel: cannot draw into the window: {1}", {SDL_GetError()}).c_str());
    FPresentFailed = true;
    return;
  }
  // Right after a resize the window and the form may briefly differ in size: show
  // what both have.
  int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
  int x1 = std::min({r.X + r.W, form.Width, ws->w});
  int y1 = std::min({r.Y + r.H, form.Height, ws->h});
  if (x1 <= x0 || y1 <= y0 || form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) return;
  int w = x1 - x0, h = y1 - y0;

  if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
  auto* base = static_cast<uint8_t*>(ws->pixels);
  const uint32_t* src = form.Row(y0) + x0;
  uint8_t* dst = base + size_t(y0) * size_t(ws->pitch) + size_t(x0) * ws->format->BytesPerPixel;
  // Only what differs from what the window shows goes to the server. The window
  // surface holds exactly that, unless the window lost its contents since (mapped,
  // exposed, resized) or SDL made a new surface.
  if (ws != FShownSurface) FPresentAll = true;
  FShownSurface = ws;
  std::vector<SDL_Rect>& rects = FChanged;
  rects.clear();
  // Our pixels are 0x00RRGGBB words, which is SDL's RGB888 (XRGB8888).
  if (ws->format->format == SDL_PIXELFORMAT_RGB888 && !FPresentAll) {
    for (int y = 0; y < h; ++y) {
      const uint32_t* from = src + size_t(y) * size_t(form.Width);
      auto* to = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(ws->pitch));
      if (std::memcmp(from, to, size_t(w) * 4) == 0) continue;
      int a = 0, b = w;
      while (from[a] == to[a]) ++a;
      while (from[b - 1] == to[b - 1]) --b;
      std::memcpy(to + a, from + a, size_t(b - a) * 4);
      // A row next to the last rectangle widens it; anything else starts a new one.
      SDL_Rect row{x0 + a, y0 + y, b - a, 1};
      if (!rects.empty() && rects.back().y + rects.back().h == row.y) {
        SDL_Rect& last = rects.back();
        int left = std::min(last.x, row.x), right = std::max(last.x + last.w, row.x + row.w);
        last.x = left;
        last.w = right - left;
        ++last.h;
      } else {
        rects.push_back(row);
      }
    }
  } else {
    if (ws->format->format == SDL_PIXELFORMAT_RGB888) {
      for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * size_t(ws->pitch), src + size_t(y) * size_t(form.Width),
                    size_t(w) * 4);
    } else {
      SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, src, form.Width * 4, ws->format->format, dst,
                        ws->pitch);
    }
    // Another format cannot be compared cheaply: it always goes whole.
    if (ws->format->format == SDL_PIXELFORMAT_RGB888) FPresentAll = false;
    rects.push_back({x0, y0, w, h});
  }
  if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(FWindow, rects.data(), int(rects.size()));
  if (!FPresented) {
    FPresented = true;
    TraceFirstPresent();
    FAudio.StartInBackground();  // the window is up: audio may take its time now
  }
}
