// The SDL backend's presents: the form's rectangle into the window's pixels, and of it
// only what differs from what the window shows.
//
// The window's pixels (on X11 our image in memory shared with the server, else SDL's
// window surface) hold exactly what the window shows. The form's blocks carry stamps
// of their last change; a block whose stamp is the one it had when the window got all
// of it is not looked at again, and in the others only the rows that differ are copied
// and sent. A game step redraws the whole board, yet only the cells around the figures
// change.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backends/sdl/sdl_backend.h"
#include "platform/backends/sdl/startup_trace.h"
#include "platform/core/system/messages.h"

SDL_Surface* TSdlBackend::WindowSurface() {
  SDL_Surface* ws = SDL_GetWindowSurface(FWindow);
  if (!ws) {
    if (!FPresentFailed)
      std::fprintf(
          stderr, "%s\n",
          TrFormat("mrwuzzel: cannot draw into the window: {1}", {SDL_GetError()}).c_str());
    FPresentFailed = true;
  }
  return ws;
}

bool TSdlBackend::LockWindowPixels(TWindowPixels& out, int scale) {
  int w = 0, h = 0;
  SDL_GetWindowSize(FWindow, &w, &h);
  bool made = false;
  if (FImage.Fit(FWindow, w / scale, h / scale, scale, made)) {
    if (made) FPresentAll = true;
    out = {reinterpret_cast<uint8_t*>(FImage.Pixels),
           FImage.Pitch * 4,
           FImage.Width,
           FImage.Height,
           SDL_PIXELFORMAT_RGB888,
           4};
    return true;
  }
  if (scale > 1) return false;
  SDL_Surface* ws = WindowSurface();
  if (!ws || (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0)) return false;
  if (ws != FShownSurface) FPresentAll = true;
  FShownSurface = ws;
  out = {static_cast<uint8_t*>(ws->pixels), ws->pitch, ws->w, ws->h, ws->format->format,
         ws->format->BytesPerPixel};
  return true;
}

void TSdlBackend::SendWindowPixels(const SDL_Rect* rects, int count) {
  if (count > 0 && !FPresented) {
    FPresented = true;
    TraceFirstPresent();
    FAudio.StartInBackground();  // the window is up: audio may take its time now
  }
  if (FImage.Pixels) {
    if (count > 0) FImage.Put(rects, count);
    return;
  }
  SDL_Surface* ws = SDL_GetWindowSurface(FWindow);
  if (!ws) return;
  if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
  if (count > 0) SDL_UpdateWindowSurfaceRects(FWindow, rects, count);
}

void TSdlBackend::Present(const TSurface& form, const TRect& r) {
  if (!FWindow || FCollapsed) return;
  TWindowPixels wp;
  if (LockWindowPixels(wp)) PresentInto(wp, form, r);
}

bool TSdlBackend::PresentScaling(const TSurface& form, const TRect& r, int scale) {
  if (!FWindow || FCollapsed) return true;
  TWindowPixels wp;
  if (!LockWindowPixels(wp, scale)) return false;
  PresentInto(wp, form, r);
  return true;
}

void TSdlBackend::PresentInto(TWindowPixels& wp, const TSurface& form, const TRect& r) {
  // Right after a resize the window and the form may briefly differ in size: show
  // what both have.
  int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
  int x1 = std::min({r.X + r.W, form.Width, wp.W});
  int y1 = std::min({r.Y + r.H, form.Height, wp.H});
  if (x1 <= x0 || y1 <= y0 || form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) {
    SendWindowPixels(nullptr, 0);
    return;
  }
  int w = x1 - x0, h = y1 - y0;

  uint8_t* base = wp.Base;
  const uint32_t* src = form.Row(y0) + x0;
  uint8_t* dst = base + size_t(y0) * size_t(wp.Pitch) + size_t(x0) * size_t(wp.BytesPerPixel);
  // Only what differs from what the window shows goes to the server. The window's
  // pixels hold exactly that, unless the window lost its contents since (mapped,
  // exposed, resized) or they are new.
  const bool stamps = form.HasStamps();
  if (FPresentAll || !stamps) FShownBlocks.Forget();
  if (stamps) FShownBlocks.Follow(form);
  std::vector<SDL_Rect>& rects = FChanged;
  rects.clear();
  // A changed span of a row grows a rectangle that reached the row above and overlaps
  // it (or nearly); anything else starts a new one. Figures far apart on the same rows
  // go as rectangles of their own: each request is cheap, and every pixel sent is
  // written by the server (at a scale, scale * scale times).
  // Past many rectangles (changes scattered all over), a row's spans all go into one.
  constexpr int kNear = 16;
  constexpr size_t kLook = 16, kMany = 64;
  auto addSpan = [&rects](int a, int b, int y) {
    const bool many = rects.size() >= kMany;
    for (size_t i = rects.size(); i-- > (rects.size() > kLook ? rects.size() - kLook : 0);) {
      SDL_Rect& r = rects[i];
      const bool above = r.y + r.h == y, here = many && r.y + r.h == y + 1;
      if (!(above || here) || (!many && (a > r.x + r.w + kNear || b < r.x - kNear))) continue;
      const int left = std::min(r.x, a), right = std::max(r.x + r.w, b);
      r.x = left;
      r.w = right - left;
      if (above) ++r.h;
      return;
    }
    rects.push_back({a, y, b - a, 1});
  };
  constexpr int kShift = TSurface::kBlockShift;
  // Our pixels are 0x00RRGGBB words, which is SDL's RGB888 (XRGB8888).
  const bool ours = wp.Format == SDL_PIXELFORMAT_RGB888;
  if (ours && !FPresentAll) {
    // Band by band of blocks: the columns of the blocks that changed since the window
    // got them, and in those the rows that differ. Whole blocks are looked at, also
    // where they stick out of the rectangle (the form and the window agree there
    // already), so that every block looked at is known to agree afterwards.
    if (stamps) {
      constexpr int kMask = (1 << kShift) - 1;
      x0 &= ~kMask;
      y0 &= ~kMask;
      x1 = std::min({(x1 + kMask) & ~kMask, form.Width, wp.W});
      y1 = std::min({(y1 + kMask) & ~kMask, form.Height, wp.H});
    }
    for (int y = y0; y < y1;) {
      const int by = y >> kShift, bandEnd = std::min(y1, (by + 1) << kShift);
      if (stamps && FShownBlocks.BandShown(form, by)) {
        y = bandEnd;  // nothing in this row of blocks changed since the window got all of it
        continue;
      }
      FCandidates.clear();
      if (!stamps) {
        FCandidates.push_back({x0, x1});
      } else {
        for (int bx = x0 >> kShift; bx <= (x1 - 1) >> kShift; ++bx) {
          if (FShownBlocks.BlockShown(form, bx, by)) continue;
          const int a = std::max(x0, bx << kShift), b = std::min(x1, (bx + 1) << kShift);
          if (!FCandidates.empty() && FCandidates.back().second == a)
            FCandidates.back().second = b;
          else
            FCandidates.push_back({a, b});
        }
      }
      for (; y < bandEnd && !FCandidates.empty(); ++y) {
        const uint32_t* from = form.Row(y);
        auto* to = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(wp.Pitch));
        // The changed ranges, those close together as one span (between them the
        // pixels are the same on both sides).
        auto emit = [&](int a, int b) {
          std::memcpy(to + a, from + a, size_t(b - a) * 4);
          addSpan(a, b, y);
        };
        int a = -1, b = -1;
        for (const auto& [c0, c1] : FCandidates) {
          if (std::memcmp(from + c0, to + c0, size_t(c1 - c0) * 4) == 0) continue;
          int l = c0, r = c1;
          while (from[l] == to[l]) ++l;
          while (from[r - 1] == to[r - 1]) --r;
          if (a >= 0 && l - b <= kNear) {
            b = r;
            continue;
          }
          if (a >= 0) emit(a, b);
          a = l;
          b = r;
        }
        if (a >= 0) emit(a, b);
      }
      y = bandEnd;
    }
  } else {
    if (ours) {
      for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * size_t(wp.Pitch), src + size_t(y) * size_t(form.Width),
                    size_t(w) * 4);
    } else {
      SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, src, form.Width * 4, wp.Format, dst,
                        wp.Pitch);
    }
    // Another format cannot be compared cheaply: it always goes whole.
    if (ours) FPresentAll = false;
    rects.push_back({x0, y0, w, h});
  }
  // The blocks wholly inside the rectangle are now what the window shows.
  if (stamps && ours) {
    const int cols = form.BlockCols(), rows = form.BlockRows();
    auto end = [](int i, int limit) { return std::min((i + 1) << kShift, limit); };
    const int bx0 = (x0 + (1 << kShift) - 1) >> kShift;
    int bx1 = bx0;
    while (bx1 < cols && end(bx1, form.Width) <= x1) ++bx1;
    for (int by = (y0 + (1 << kShift) - 1) >> kShift; by < rows && end(by, form.Height) <= y1; ++by)
      FShownBlocks.Got(form, bx0, bx1, by);
  }
  SendWindowPixels(rects.data(), int(rects.size()));
}
