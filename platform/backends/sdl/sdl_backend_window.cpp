// The SDL backend's one window: opening, bounds, collapse, minimise, focus.
//
// The window is borderless and not resizable by the user: the program draws its own
// title bar and moves the window itself, setting left and top on every tick of a drag.
// A height of 0 cannot exist on X11, so "collapsed" hides (unmaps) the window and
// remembers that it did; a later height above 0 shows it again and asks for a repaint.
#include "platform/backends/sdl/sdl_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/backends/sdl/startup_notice.h"
#include "platform/backends/sdl/x11_startup.h"
#include "platform/core/system/cp1252.h"
#include "platform/core/system/messages.h"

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

void TSdlBackend::SetCaption(const std::string& caption) {
  FCaption = Utf8FromCp1252(caption);
  if (!FWindow) return;
  SDL_SetWindowTitle(FWindow, FCaption.c_str());
  X11SetWindowName(FWindow, FCaption);
}

void TSdlBackend::OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                             int h) {
  if (FWindow) {
    FImage.Release();
    X11UnwatchWindow();
    SDL_DestroyWindow(FWindow);
    FWindow = nullptr;
  }
  FCaption = Utf8FromCp1252(caption);
  bool collapsed = h <= 0;
  // No SDL_WINDOW_RESIZABLE: SDL then pins the size hints, so a window manager offers
  // no resizing. No SDL_WINDOW_ALLOW_HIGHDPI: one window pixel is one screen pixel.
  // Hidden at first: the window is complete (icon and all) before it is shown, and it
  // is shown by our own map (MapWindow).
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  FWindow = SDL_CreateWindow(FCaption.c_str(), x, y, std::max(w, 1), collapsed ? 1 : h, flags);
  if (!FWindow) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  FCollapsed = collapsed;
  FPlace = {x, y};
  FPresentFailed = false;
  FSleepOnConnection = X11ConnectionOf(FWindow, FConnection);
  X11WatchWindow(FWindow);
  FPresentAll = true;
  FShownSurface = nullptr;
  SetIcon(FWindow, icon);
  if (!FStartupId.empty()) X11SetStartupId(FWindow, FStartupId);
  if (!collapsed) MapWindow();
  SetTextInput(FTextInput);
  ShowPendingError();
}

void TSdlBackend::MapWindow() {
  X11MapWindow(FWindow);  // elsewhere (or if the map was not seen) SDL maps it below
  SDL_ShowWindow(FWindow);
  // The window is up: the start is complete, and the desktop's busy cursor may go.
  if (FStartupPending) {
    X11SendStartupInfo(FWindow, StartupRemoveMessage(FStartupId));
    FStartupPending = false;
  }
}

void TSdlBackend::ShowCollapsed() {
  MapWindow();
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
  int cw = 0, ch = 0;
  SDL_GetWindowSize(FWindow, &cw, &ch);
  if (x != FPlace.X || y != FPlace.Y) {
    SDL_SetWindowPosition(FWindow, x, y);
    FPlace = {x, y};
  }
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
