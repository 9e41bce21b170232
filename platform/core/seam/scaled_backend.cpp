// Integer scaling of the window: coordinates both ways and the scaled pixels.
#include "platform/core/seam/scaled_backend.h"
#include "platform/core/system/messages.h"
#include "platform/core/system/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int MaxScale = 4;

// The value of one resource in the resource database text, or "".
std::string ResourceValue(const std::string& db, const std::string& name) {
  size_t pos = 0;
  while (pos < db.size()) {
    size_t end = db.find('\n', pos);
    if (end == std::string::npos) end = db.size();
    std::string line = db.substr(pos, end - pos);
    pos = end + 1;
    if (line.compare(0, name.size(), name) != 0) continue;
    size_t colon = line.find_first_not_of(" \t", name.size());
    if (colon == std::string::npos || line[colon] != ':') continue;
    size_t v = line.find_first_not_of(" \t", colon + 1);
    return v == std::string::npos ? std::string() : line.substr(v);
  }
  return {};
}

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

// Bands of changed rows closer than this are sent as one: each part is a request of
// its own, and a few unchanged rows cost less than one more.
constexpr int BandGap = 8;
constexpr size_t MaxParts = 8;

// The first pixel where rows a and b of n pixels differ, n if none: sixteen at a time
// in vector registers (Wine's memcmp goes byte by byte), the rest one by one.
int FirstDifference(const uint32_t* a, const uint32_t* b, int n) {
  int i = 0;
#if defined(__GNUC__)
  using TVector = uint32_t __attribute__((vector_size(16)));
  for (; i + 16 <= n; i += 16) {
    TVector d{};
    for (int k = 0; k < 16; k += 4) {
      TVector x, y;
      std::memcpy(&x, a + i + k, sizeof x);
      std::memcpy(&y, b + i + k, sizeof y);
      d |= x ^ y;
    }
    if ((d[0] | d[1] | d[2] | d[3]) != 0) break;
  }
#endif
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

void ChangedParts(const TSurface& form, TSurface& shown, const TRect& r,
                  std::vector<TRect>& parts) {
  const size_t first = parts.size();
  bool open = false;
  int top = 0, bottom = 0, left = 0, right = 0;  // the open band, bottom and right exclusive
  auto close = [&] {
    if (!open) return;
    TRect band{left, top, right - left, bottom - top};
    if (parts.size() - first == MaxParts) {
      // Enough requests: the last one grows to take in the rest.
      TRect& last = parts.back();
      int x0 = std::min(last.X, band.X), x1 = std::max(last.X + last.W, band.X + band.W);
      last = {x0, last.Y, x1 - x0, band.Y + band.H - last.Y};
    } else {
      parts.push_back(band);
    }
    open = false;
  };
  for (int y = r.Y; y < r.Y + r.H; ++y) {
    const uint32_t* a = form.Row(y) + r.X;
    uint32_t* b = shown.Row(y) + r.X;
    int l = FirstDifference(a, b, r.W), h = r.W - 1;
    if (l == r.W) continue;
    while (a[h] == b[h]) --h;
    std::memcpy(b + l, a + l, size_t(h - l + 1) * 4);
    int x0 = r.X + l, x1 = r.X + h + 1;
    if (open && y - bottom <= BandGap) {
      bottom = y + 1;
      left = std::min(left, x0);
      right = std::max(right, x1);
    } else {
      close();
      open = true;
      top = y;
      bottom = y + 1;
      left = x0;
      right = x1;
    }
  }
  close();
}

void TShownForm::Changes(const TSurface& form, const TRect& c, std::vector<TRect>& parts) {
  parts.clear();
  if (FKnown && FShown.Width == form.Width && FShown.Height == form.Height) {
    if (form.HasStamps())
      ChangedBlocks(form, FShown, FBlocks, c, parts);
    else
      ChangedParts(form, FShown, c, parts);
    return;
  }
  // All of the rectangle.
  if (FShown.Width != form.Width || FShown.Height != form.Height)
    FShown.SetSize(form.Width, form.Height);
  for (int y = c.Y; y < c.Y + c.H; ++y)
    std::memcpy(FShown.Row(y) + c.X, form.Row(y) + c.X, size_t(c.W) * 4);
  FKnown = c.X == 0 && c.Y == 0 && c.W == form.Width && c.H == form.Height;
  FBlocks.Forget();
  if (FKnown && form.HasStamps()) FBlocks.GotAll(form);
  parts.push_back(c);
}

// The parts of c that changed, from the blocks whose stamps changed since shown got
// them: row of blocks by row of blocks, from the first changed block to the last,
// compared row by row. Whole blocks are compared, also where they stick out of c (the
// form and shown agree there already), so that each one compared is known again.
void ChangedBlocks(const TSurface& form, TSurface& shown, TShownBlocks& blocks, const TRect& c,
                   std::vector<TRect>& parts) {
  blocks.Follow(form);
  constexpr int kShift = TSurface::kBlockShift;
  const size_t first = parts.size();
  for (int by = c.Y >> kShift; by <= (c.Y + c.H - 1) >> kShift; ++by) {
    if (blocks.BandShown(form, by)) continue;
    int lo = -1, hi = -1;
    for (int bx = c.X >> kShift; bx <= (c.X + c.W - 1) >> kShift; ++bx)
      if (!blocks.BlockShown(form, bx, by)) {
        if (lo < 0) lo = bx;
        hi = bx;
      }
    if (lo < 0) continue;
    const int x0 = lo << kShift, x1 = std::min((hi + 1) << kShift, form.Width);
    const int y0 = by << kShift, y1 = std::min((by + 1) << kShift, form.Height);
    ChangedParts(form, shown, {x0, y0, x1 - x0, y1 - y0}, parts);
    blocks.Got(form, lo, hi + 1, by);
  }
  // Changed rectangles of neighbouring rows of blocks closer than the gap are sent as
  // one, and never more than MaxParts of them.
  size_t n = first;
  for (size_t i = first; i < parts.size(); ++i) {
    const TRect p = parts[i];
    if (n > first) {
      TRect& last = parts[n - 1];
      if (p.Y - (last.Y + last.H) <= BandGap || n - first == MaxParts) {
        last = UnionRect(last, p);
        continue;
      }
    }
    parts[n++] = p;
  }
  parts.resize(n);
}

int DesktopScaleFrom(const char* gdkScale, const std::string& xresources) {
  if (gdkScale && *gdkScale) {
    char* end = nullptr;
    long v = std::strtol(gdkScale, &end, 10);
    if (*end == '\0' && v >= 1) return int(std::min<long>(v, MaxScale));
  }
  std::string dpi = ResourceValue(xresources, "Xft.dpi");
  if (!dpi.empty()) {
    char* end = nullptr;
    double v = std::strtod(dpi.c_str(), &end);
    // 96 dpi is one; halfway to the next whole step counts as that step.
    if (end != dpi.c_str() && v > 0 && v < 100000)
      return std::clamp(int((v + 48) / 96), 1, MaxScale);
  }
  return 0;
}

int FittingScale(int asked, int w, int h, const TRect& screen) {
  int n = std::clamp(asked, 1, MaxScale);
  if (screen.Empty()) return n;
  while (n > 1 && (n * w > screen.W || n * h > screen.H)) --n;
  return n;
}

TPoint PlaceOnScreen(TPoint p, int w, int h, const TRect& screen) {
  if (screen.Empty()) return p;
  p.X = std::max(std::min(p.X, screen.X + screen.W - w), screen.X);
  p.Y = std::max(std::min(p.Y, screen.Y + screen.H - h), screen.Y);
  return p;
}

TPoint OpeningPlace(TPoint design, int w, int h, int scale, const TRect& work) {
  const TPoint want{scale * design.X, scale * design.Y};
  if (work.Empty()) return want;
  const bool fits = want.X >= work.X && want.Y >= work.Y && want.X + scale * w <= work.X + work.W &&
                    want.Y + scale * h <= work.Y + work.H;
  if (fits) return want;
  if (scale == 1) return PlaceOnScreen(want, w, h, work);
  // Centred; its top-left corner wins where it is larger than the work area.
  return PlaceOnScreen({work.X + (work.W - scale * w) / 2, work.Y + (work.H - scale * h) / 2},
                       scale * w, scale * h, work);
}

void ScalePixels(const TSurface& src, const TRect& r, int scale, uint32_t* dst, size_t dstPitch) {
  for (int y = r.Y; y < r.Y + r.H; ++y) {
    WidenRow(src.Row(y) + r.X, r.W, scale,
             dst + size_t(scale) * (size_t(y) * dstPitch + size_t(r.X)), dstPitch);
  }
}

TScaledBackend::TScaledBackend(std::unique_ptr<TBackend> inner, int scale, bool explicitScale)
    : FInner(std::move(inner)), FScale(std::clamp(scale, 1, MaxScale)), FExplicit(explicitScale) {
  ScaleNoticeInBox = !StartedFromTerminal();
}

int TScaledBackend::ToProgram(int v) const { return FloorDiv(v, FScale); }

TPoint TScaledBackend::CursorPos() {
  TPoint c = FInner->CursorPos();
  return {ToProgram(c.X - FOffset.X), ToProgram(c.Y - FOffset.Y)};
}

bool TScaledBackend::PollEvent(TBackendEvent& e) {
  if (!FQueued.empty()) {
    e = std::move(FQueued.front());
    FQueued.pop_front();
    return true;
  }
  if (!FInner->PollEvent(e)) return false;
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
  const TRect work = FInner->MonitorAt({x, y}, true);
  const int fitting = FittingScale(FScale, w, std::max(h, 1), work);
  if (fitting < FScale && FExplicit) {
    const std::string notice =
        TrFormat("scale {1} does not fit the {2} x {3} screen; using scale {4}",
                 {std::to_string(FScale), std::to_string(work.W), std::to_string(work.H),
                  std::to_string(fitting)});
    std::fprintf(stderr, "mrwuzzel: %s\n", notice.c_str());
    // Started from a menu, nobody reads stderr: the box comes over the window and the
    // game goes on under it.
    if (ScaleNoticeInBox && !FStartFull) FInner->ShowError(notice);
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
  FInner->OpenWindow(caption, icon, got.X, got.Y, FScale * w, h > 0 ? FScale * h : h);
  if (FStartFull) SetFullscreen(true);
}

void TScaledBackend::SetBounds(int x, int y, int w, int h) {
  if (h <= 0 || w != FShown.Width() || h != FShown.Height() || (h > 0) == FCollapsed) LoseShown();
  FCollapsed = h <= 0;
  FForm = {x, y, w, h};
  if (FFull) {
    LayOutFullscreen();
    FInner->SetBounds(FMonitor.X, FMonitor.Y, FMonitor.W, h > 0 ? FMonitor.H : 0);
    return;
  }
  FInner->SetBounds(ToScreenX(x), ToScreenY(y), FScale * w, h > 0 ? FScale * h : h);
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
    const TRect m = FInner->MonitorAt(centre, false);
    if (m.Empty() || m.W < FForm.W || m.H < h) return false;
    FWindowScale = FScale;
    FWindowOffset = FOffset;
    FMonitor = m;
    FFull = true;
    FFullHeight = h;
    LayOutFullscreen();
    FInner->SetBounds(m.X, m.Y, m.W, FCollapsed ? 0 : m.H);
  } else {
    FFull = false;
    FScale = FWindowScale;
    FOffset = FWindowOffset;
    FMargin = {};
    FInner->SetBounds(ToScreenX(FForm.X), ToScreenY(FForm.Y), FScale * FForm.W,
                      FForm.H > 0 ? FScale * FForm.H : FForm.H);
  }
  LoseShown();
  TBackendEvent expose;
  expose.Kind = TBackendEvent::Expose;
  FQueued.push_back(expose);
  return true;
}

TRect TScaledBackend::ScreenBounds() {
  TRect s = FInner->ScreenBounds();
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
    FInner->Present(form, c);
    return;
  }
  if (FCollapsed) return;
  // A backend that scales by itself keeps track of what the window shows.
  if (FInner->PresentScaling(form, c, FScale)) {
    LoseShown();
    return;
  }
  FShown.Changes(form, c, FParts);
  if (FParts.empty()) return;
  if (FInner->PresentScaled(form, FParts.data(), int(FParts.size()), FScale)) return;
  if (FScaled.Width != FScale * form.Width || FScaled.Height != FScale * form.Height)
    FScaled.SetSize(FScale * form.Width, FScale * form.Height);
  for (const TRect& p : FParts) {
    ScalePixels(form, p, FScale, FScaled.Pixels.data(), size_t(FScaled.Width));
    const TRect scaled{FScale * p.X, FScale * p.Y, FScale * p.W, FScale * p.H};
    FScaled.MarkDirty(scaled);
    FInner->Present(FScaled, scaled);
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
    FInner->Present(FScaled, {0, 0, W, H});
    FFullShown = true;
    return;
  }
  if (fits.Empty()) return;
  ScalePixels(form, fits, FScale, origin, size_t(W));
  const TRect part{FMargin.X + FScale * fits.X, FMargin.Y + FScale * fits.Y, FScale * fits.W,
                   FScale * fits.H};
  FScaled.MarkDirty(part);
  FInner->Present(FScaled, part);
}
