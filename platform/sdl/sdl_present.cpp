// The SDL backend's presents: the form's rectangle into the window surface, and of it
// only what differs from what the window shows.
//
// The window surface (in shared memory where the server offers it) holds exactly what
// the window shows. The form's blocks carry stamps of their last change; a block whose
// stamp is the one it had when the window got all of it is not looked at again, and
// in the others only the rows that differ are copied and sent. A game step redraws
// the whole board, yet only the cells around the figures change.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/startup_trace.h"
#include "platform/messages.h"

SDL_Surface* TSdlBackend::WindowSurface() {
  SDL_Surface* ws = SDL_GetWindowSurface(FWindow);
  if (!ws) {
    if (!FPresentFailed)
      std::fprintf(stderr, "%s\n", TrFormat("mrwuzzel: cannot draw into the window: {1}", {SDL_GetError()}).c_str());
    FPresentFailed = true;
  }
  return ws;
}

void TSdlBackend::Present(const TSurface& form, const TRect& r) {
  if (!FWindow || FCollapsed) return;
  SDL_Surface* ws = WindowSurface();
  if (!ws) return;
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
  const bool stamps = form.HasStamps();
  const size_t blocks = stamps ? size_t(form.BlockCols()) * size_t(form.BlockRows()) : 0;
  if (FPresentAll || FShownForm != &form || FShownStamps.size() != blocks) {
    FShownStamps.assign(blocks, 0);
    FShownBands.assign(stamps ? size_t(form.BlockRows()) : 0, 0);
    FShownForm = &form;
  }
  std::vector<SDL_Rect>& rects = FChanged;
  rects.clear();
  // A row next to the last rectangle widens it; anything else starts a new one.
  auto addRow = [&rects](SDL_Rect row) {
    if (!rects.empty() && rects.back().y + rects.back().h == row.y) {
      SDL_Rect& last = rects.back();
      int left = std::min(last.x, row.x), right = std::max(last.x + last.w, row.x + row.w);
      last.x = left;
      last.w = right - left;
      ++last.h;
    } else {
      rects.push_back(row);
    }
  };
  constexpr int kShift = TSurface::kBlockShift;
  // Our pixels are 0x00RRGGBB words, which is SDL's RGB888 (XRGB8888).
  if (ws->format->format == SDL_PIXELFORMAT_RGB888 && !FPresentAll) {
    // Band by band of blocks: the columns of the blocks that changed since the window
    // got them, and in those the rows that differ. Whole blocks are looked at, also
    // where they stick out of the rectangle (the form and the window agree there
    // already), so that every block looked at is known to agree afterwards.
    if (stamps) {
      constexpr int kMask = (1 << kShift) - 1;
      x0 &= ~kMask;
      y0 &= ~kMask;
      x1 = std::min({(x1 + kMask) & ~kMask, form.Width, ws->w});
      y1 = std::min({(y1 + kMask) & ~kMask, form.Height, ws->h});
    }
    for (int y = y0; y < y1;) {
      const int by = y >> kShift, bandEnd = std::min(y1, (by + 1) << kShift);
      if (stamps && FShownBands[size_t(by)] == form.BandStamp(by)) {
        y = bandEnd;  // nothing in this row of blocks changed since the window got all of it
        continue;
      }
      FCandidates.clear();
      if (!stamps) {
        FCandidates.push_back({x0, x1});
      } else {
        for (int bx = x0 >> kShift; bx <= (x1 - 1) >> kShift; ++bx) {
          if (form.BlockStamp(bx, by) == FShownStamps[size_t(by) * size_t(form.BlockCols()) + size_t(bx)])
            continue;
          const int a = std::max(x0, bx << kShift), b = std::min(x1, (bx + 1) << kShift);
          if (!FCandidates.empty() && FCandidates.back().second == a)
            FCandidates.back().second = b;
          else
            FCandidates.push_back({a, b});
        }
      }
      for (; y < bandEnd && !FCandidates.empty(); ++y) {
        const uint32_t* from = form.Row(y);
        auto* to = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(ws->pitch));
        int a = x1, b = x0;
        for (const auto& [c0, c1] : FCandidates) {
          if (std::memcmp(from + c0, to + c0, size_t(c1 - c0) * 4) == 0) continue;
          int l = c0, r = c1;
          while (from[l] == to[l]) ++l;
          while (from[r - 1] == to[r - 1]) --r;
          a = std::min(a, l);
          b = std::max(b, r);
        }
        if (a >= b) continue;
        // Between the changed ranges the pixels are the same on both sides.
        std::memcpy(to + a, from + a, size_t(b - a) * 4);
        addRow({a, y, b - a, 1});
      }
      y = bandEnd;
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
  // The blocks wholly inside the rectangle are now what the window shows.
  if (stamps && ws->format->format == SDL_PIXELFORMAT_RGB888) {
    const int cols = form.BlockCols(), rows = form.BlockRows();
    auto end = [](int i, int limit) { return std::min((i + 1) << kShift, limit); };
    for (int by = (y0 + (1 << kShift) - 1) >> kShift; by < rows && end(by, form.Height) <= y1; ++by) {
      uint64_t* shown = FShownStamps.data() + size_t(by) * size_t(cols);
      for (int bx = (x0 + (1 << kShift) - 1) >> kShift; bx < cols && end(bx, form.Width) <= x1; ++bx)
        shown[bx] = form.BlockStamp(bx, by);
      if (FShownBands[size_t(by)] == form.BandStamp(by)) continue;
      bool all = true;
      for (int bx = 0; all && bx < cols; ++bx) all = shown[bx] == form.BlockStamp(bx, by);
      if (all) FShownBands[size_t(by)] = form.BandStamp(by);
    }
  }
  if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(FWindow, rects.data(), int(rects.size()));
  if (!FPresented) {
    FPresented = true;
    TraceFirstPresent();
    FAudio.StartInBackground();  // the window is up: audio may take its time now
  }
}
