// Integer scaling of the window: coordinates both ways and the scaled pixels.
#include "platform/core/seam/scaled_backend.h"
#include "platform/core/seam/window_place.h"
#include "platform/core/system/messages.h"
#include "platform/core/system/process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int FloorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

// One source row as a row of blocks: every pixel scale times across, on scale rows
// (out, out + pitch, ...). Each output pixel is written once, straight from the source.
void WidenRow(const uint32_t* src, int w, int scale, uint32_t* out, size_t pitch) {
  if (scale == 2) {
    uint32_t* out1 = out + pitch;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      __m128i lo = _mm_unpacklo_epi32(p, p), hi = _mm_unpackhi_epi32(p, p);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), hi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + 2 * x), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + 2 * x + 4), hi);
    }
#endif
    for (; x < w; ++x) out[2 * x] = out[2 * x + 1] = out1[2 * x] = out1[2 * x + 1] = src[x];
    return;
  }
  for (int k = 0; k < scale; ++k) {
    uint32_t* d = out + size_t(k) * pitch;
    if (scale == 1) {
      std::memcpy(d, src, size_t(w) * 4);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint32_t p = src[x];
      for (int j = 0; j < scale; ++j) d[j] = p;
      d += scale;
    }
  }
}

}  // namespace

void ScalePixels(const TSurface& src, const TRect& r, int scale, uint32_t* dst, size_t dstPitch) {
  for (int y = r.Y; y < r.Y + r.H; ++y) {
    WidenRow(src.Row(y) + r.X, r.W, scale,
             dst + size_t(scale) * (size_t(y) * dstPitch + size_t(r.X)), dstPitch);
  }
}

TScaledBackend::TScaledBackend(std::unique_ptr<TBackend> inner, int scale, bool explicitScale)
    : TForwardingBackend(std::move(inner)),
      FScale(std::clamp(scale, 1, kMaxScale)),
      FExplicit(explicitScale) {
  ScaleNoticeInBox = !StartedFromTerminal();
}

int TScaledBackend::ToProgram(int v) const { return FloorDiv(v, FScale); }

TPoint TScaledBackend::CursorPos() {
  TPoint c = Inner().CursorPos();
  return {ToProgram(c.X - FOffset.X), ToProgram(c.Y - FOffset.Y)};
}

bool TScaledBackend::PollEvent(TBackendEvent& e) {
  if (!FQueued.empty()) {
    e = std::move(FQueued.front());
    FQueued.pop_front();
    return true;
  }
  if (!Inner().PollEvent(e)) return false;
  switch (e.Kind) {
    case TBackendEvent::MouseDown:
    case TBackendEvent::MouseUp:
      e.X = ToProgram(e.X - FMargin.X);
      e.Y = ToProgram(e.Y - FMargin.Y);
      break;
    case TBackendEvent::Moved: {
      // Fullscreen, the window stands where it must; the form keeps its place for the
      // way back. A move reported late, from before the change, is no move either.
      if (FFull) return PollEvent(e);
      // The window stands where the window system put it, which need not be on the
      // grid of whole program pixels: the map follows it, so the window's program place
      // turns into exactly that screen place again and the cursor keeps its block.
      const TPoint p{ToProgram(e.X - FOffset.X), ToProgram(e.Y - FOffset.Y)};
      FOffset = {e.X - FScale * p.X, e.Y - FScale * p.Y};
      e.X = FForm.X = p.X;
      e.Y = FForm.Y = p.Y;
      break;
    }
    case TBackendEvent::Expose:
    case TBackendEvent::Minimized:
    case TBackendEvent::Restored: LoseShown(); break;
    default: break;
  }
  return true;
}

void TScaledBackend::OpenWindow(const std::string& caption, const TSurface& icon, int x, int y,
                                int w, int h) {
  // The monitor that holds the design's place, without the desktop's panels.
  const TRect work = Inner().MonitorAt({x, y}, true);
  const int fitting = FittingScale(FScale, w, std::max(h, 1), work);
  if (fitting < FScale && FExplicit) {
    const std::string notice =
        TrFormat("scale {1} does not fit the {2} x {3} screen; using scale {4}",
                 {std::to_string(FScale), std::to_string(work.W), std::to_string(work.H),
                  std::to_string(fitting)});
    std::fprintf(stderr, "mrwuzzel: %s\n", notice.c_str());
    // Started from a menu, nobody reads stderr: the box comes over the window and the
    // game goes on under it.
    if (ScaleNoticeInBox && !FStartFull) Inner().ShowError(notice);
  }
  FScale = fitting;
  // The design's place where the whole window fits there; else just inside the work
  // area, a scaled window centred on it. The form's place is where the window opens.
  const TPoint got = OpeningPlace({x, y}, w, std::max(h, 1), FScale, work);
  const TPoint p{FloorDiv(got.X, FScale), FloorDiv(got.Y, FScale)};
  FOffset = {got.X - FScale * p.X, got.Y - FScale * p.Y};
  FMargin = {};
  FFull = false;
  FForm = {p.X, p.Y, w, h};
  FQueued.clear();
  if (p.X != x || p.Y != y) {
    TBackendEvent moved;
    moved.Kind = TBackendEvent::Moved;
    moved.X = p.X;
    moved.Y = p.Y;
    FQueued.push_back(moved);
  }
  LoseShown();
  FCollapsed = h <= 0;
  Inner().OpenWindow(caption, icon, got.X, got.Y, FScale * w, h > 0 ? FScale * h : h);
  if (FStartFull) SetFullscreen(true);
}

void TScaledBackend::SetBounds(int x, int y, int w, int h) {
  if (h <= 0 || w != FShown.Width() || h != FShown.Height() || (h > 0) == FCollapsed) LoseShown();
  FCollapsed = h <= 0;
  FForm = {x, y, w, h};
  if (FFull) {
    LayOutFullscreen();
    Inner().SetBounds(FMonitor.X, FMonitor.Y, FMonitor.W, h > 0 ? FMonitor.H : 0);
    return;
  }
  Inner().SetBounds(ToScreenX(x), ToScreenY(y), FScale * w, h > 0 ? FScale * h : h);
}

void TScaledBackend::LayOutFullscreen() {
  const int w = std::max(FForm.W, 1);
  if (FForm.H > 0) FFullHeight = FForm.H;  // collapsed, it keeps the layout it had
  const int h = std::max(FFullHeight, 1);
  FScale = std::max(1, std::min(FMonitor.W / w, FMonitor.H / h));
  FMargin = {(FMonitor.W - FScale * w) / 2, (FMonitor.H - FScale * h) / 2};
  FOffset = {FMonitor.X + FMargin.X - FScale * FForm.X, FMonitor.Y + FMargin.Y - FScale * FForm.Y};
}

bool TScaledBackend::SetFullscreen(bool on) {
  if (on == FFull) return true;
  if (on) {
    // The monitor the window stands on most: the one that holds its centre.
    const int h = std::max(FForm.H, 1);
    const TPoint centre{ToScreenX(FForm.X) + FScale * FForm.W / 2,
                        ToScreenY(FForm.Y) + FScale * h / 2};
    const TRect m = Inner().MonitorAt(centre, false);
    if (m.Empty() || m.W < FForm.W || m.H < h) return false;
    FWindowScale = FScale;
    FWindowOffset = FOffset;
    FMonitor = m;
    FFull = true;
    FFullHeight = h;
    LayOutFullscreen();
    Inner().SetBounds(m.X, m.Y, m.W, FCollapsed ? 0 : m.H);
  } else {
    FFull = false;
    FScale = FWindowScale;
    FOffset = FWindowOffset;
    FMargin = {};
    Inner().SetBounds(ToScreenX(FForm.X), ToScreenY(FForm.Y), FScale * FForm.W,
                      FForm.H > 0 ? FScale * FForm.H : FForm.H);
  }
  LoseShown();
  TBackendEvent expose;
  expose.Kind = TBackendEvent::Expose;
  FQueued.push_back(expose);
  return true;
}

TRect TScaledBackend::ScreenBounds() {
  TRect s = Inner().ScreenBounds();
  if (s.Empty()) return s;
  int x0 = ToProgram(s.X - FOffset.X), y0 = ToProgram(s.Y - FOffset.Y);
  return {x0, y0, ToProgram(s.X + s.W - FOffset.X) - x0, ToProgram(s.Y + s.H - FOffset.Y) - y0};
}

void TScaledBackend::Present(const TSurface& form, const TRect& r) {
  TRect c = IntersectRect(r, {0, 0, form.Width, form.Height});
  if (c.Empty() || form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) return;
  if (FFull) {
    // Also at scale 1: the form stands centred in the larger window.
    if (!FCollapsed) PresentFullscreen(form, c);
    return;
  }
  if (FScale == 1) {
    Inner().Present(form, c);
    return;
  }
  if (FCollapsed) return;
  // A backend that scales by itself keeps track of what the window shows.
  if (Inner().PresentScaling(form, c, FScale)) {
    LoseShown();
    return;
  }
  FShown.Changes(form, c, FParts);
  if (FParts.empty()) return;
  if (Inner().PresentScaled(form, FParts.data(), int(FParts.size()), FScale)) return;
  if (FScaled.Width != FScale * form.Width || FScaled.Height != FScale * form.Height)
    FScaled.SetSize(FScale * form.Width, FScale * form.Height);
  for (const TRect& p : FParts) {
    ScalePixels(form, p, FScale, FScaled.Pixels.data(), size_t(FScaled.Width));
    const TRect scaled{FScale * p.X, FScale * p.Y, FScale * p.W, FScale * p.H};
    FScaled.MarkDirty(scaled);
    Inner().Present(FScaled, scaled);
  }
}

void TScaledBackend::PresentFullscreen(const TSurface& form, const TRect& c) {
  const int W = FMonitor.W, H = FMonitor.H;
  // The form must lie inside the window: right after a change of size the two may
  // briefly disagree.
  const TRect inside{0, 0, std::min(form.Width, (W - FMargin.X) / FScale),
                     std::min(form.Height, (H - FMargin.Y) / FScale)};
  const TRect fits = IntersectRect(c, inside);
  const bool all = !FFullShown || FScaled.Width != W || FScaled.Height != H;
  if (FScaled.Width != W || FScaled.Height != H) FScaled.SetSize(W, H);
  uint32_t* origin = FScaled.Pixels.data() + size_t(FMargin.Y) * size_t(W) + size_t(FMargin.X);
  if (all) {
    // Black around the form, and all of the form.
    std::fill(FScaled.Pixels.begin(), FScaled.Pixels.end(), 0u);
    if (!inside.Empty()) ScalePixels(form, inside, FScale, origin, size_t(W));
    FScaled.MarkDirty({0, 0, W, H});
    Inner().Present(FScaled, {0, 0, W, H});
    FFullShown = true;
    return;
  }
  if (fits.Empty()) return;
  ScalePixels(form, fits, FScale, origin, size_t(W));
  const TRect part{FMargin.X + FScale * fits.X, FMargin.Y + FScale * fits.Y, FScale * fits.W,
                   FScale * fits.H};
  FScaled.MarkDirty(part);
  Inner().Present(FScaled, part);
}
