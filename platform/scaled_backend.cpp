// Integer scaling of the window: coordinates both ways and the scaled pixels.
#include "platform/scaled_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Wraps another backend so that the program works in unscaled coordinates while the window is
// drawn 1 to 4 times larger. Sizes and positions are multiplied on the way in; cursor, button
// events and screen bounds are divided on the way out. OpenWindow settles the two shared values,
// the scale that fits and the shift that keeps the window on the screen, so it must run before the
// conversions can be relied on.
constexpr int MaxScale = 4;

// The value of one resource in the resource database text, or "".
std::string ResourceValue(const std::string& db, const std::string& name) {
  size_t pos = 0;
  while (pos < db.size()) {
    size_t end = db.find('\n', pos);
    if (end == std::string::npos) end = db.size();
    std::string line = db.substr(pos, end - pos);
    pos = end + 1;
    // This matches a prefix only; a longer name that begins the same is rejected below, where a
    // colon must follow after blanks. The first match wins.
    if (line.compare(0, name.size(), name) != 0) continue;
    size_t colon = line.find_first_not_of(" \t", name.size());
    if (colon == std::string::npos || line[colon] != ':') continue;
    size_t v = line.find_first_not_of(" \t", colon + 1);
    return v == std::string::npos ? std::string() : line.substr(v);
  }
  return {};
}

// Rounds down also below zero, for n above 0: -1 by 2 gives -1, where plain division gives 0 and
// would merge the pixels on both sides of the origin.
int FloorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

// One source row, scale times wider, into out.
void WidenRow(const uint32_t* src, int w, int scale, uint32_t* out) {
  switch (scale) {
    case 1: std::memcpy(out, src, size_t(w) * 4); return;
    case 2:
      for (int x = 0; x < w; ++x) {
        // One 64-bit store per pixel: the compiler turns this into wide shuffles.
        uint64_t p = src[x];
        p |= p << 32;
        std::memcpy(out + 2 * x, &p, 8);
      }
      return;
    default:
      for (int x = 0; x < w; ++x) {
        uint32_t p = src[x];
        uint32_t* d = out + size_t(scale) * size_t(x);
        for (int k = 0; k < scale; ++k) d[k] = p;
      }
      return;
  }
}

}  // namespace

// A whole number of at least 1 in gdkScale wins, capped at MaxScale; "2x" or "0" falls through to
// the dpi. There 144 gives (144 + 48) / 96 = 2 and 143 gives 1. Zero means that neither source
// gave an answer.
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
    if (end != dpi.c_str() && v > 0 && v < 100000) return std::clamp(int((v + 48) / 96), 1, MaxScale);
  }
  return 0;
}

// Asked for 3, an 800 x 600 window on a 1920 x 1080 screen drops to 1, because 2 would need 1200
// rows. Scale 1 is returned even if it does not fit, and an empty screen sets no limit.
int FittingScale(int asked, int w, int h, const TRect& screen) {
  int n = std::clamp(asked, 1, MaxScale);
  if (screen.Empty()) return n;
  while (n > 1 && (n * w > screen.W || n * h > screen.H)) --n;
  return n;
}

// The max comes last, so a window larger than the screen keeps its left and top edges visible.
TPoint PlaceOnScreen(TPoint p, int w, int h, const TRect& screen) {
  if (screen.Empty()) return p;
  p.X = std::max(std::min(p.X, screen.X + screen.W - w), screen.X);
  p.Y = std::max(std::min(p.Y, screen.Y + screen.H - h), screen.Y);
  return p;
}

void ScalePixels(const TSurface& src, const TRect& r, int scale, uint32_t* dst, size_t dstPitch) {
  const size_t rowBytes = size_t(r.W) * size_t(scale) * 4;
  for (int y = r.Y; y < r.Y + r.H; ++y) {
    // dstPitch counts pixels, not bytes. With scale 2, pitch 100, y 3 and r.X 5 this is 2 * 305 =
    // 610: row 6, column 10.
    uint32_t* first = dst + size_t(scale) * (size_t(y) * dstPitch + size_t(r.X));
    WidenRow(src.Row(y) + r.X, r.W, scale, first);
    // The other rows of the blocks are copies of the first, still in the cache.
    for (int k = 1; k < scale; ++k) std::memcpy(first + size_t(k) * dstPitch, first, rowBytes);
  }
}

TScaledBackend::TScaledBackend(std::unique_ptr<TBackend> inner, int scale, bool explicitScale)
    : FInner(std::move(inner)), FScale(std::clamp(scale, 1, MaxScale)), FExplicit(explicitScale) {}

int TScaledBackend::ToProgram(int v) const { return FloorDiv(v, FScale); }

TPoint TScaledBackend::CursorPos() {
  TPoint c = FInner->CursorPos();
  return {ToProgram(c.X - FOffset.X), ToProgram(c.Y - FOffset.Y)};
}

bool TScaledBackend::PollEvent(TBackendEvent& e) {
  if (!FInner->PollEvent(e)) return false;
  // Button positions take no FOffset, unlike CursorPos, which starts from a desktop position.
  if (e.Kind == TBackendEvent::MouseDown || e.Kind == TBackendEvent::MouseUp) {
    e.X = ToProgram(e.X);
    e.Y = ToProgram(e.Y);
  }
  return true;
}

void TScaledBackend::OpenWindow(const std::string& caption, const TSurface& icon, int x, int y,
                                int w, int h) {
  TRect screen = FInner->ScreenBounds();
  int fitting = FittingScale(FScale, w, std::max(h, 1), screen);
  if (fitting < FScale && FExplicit)
    std::fprintf(stderr, "mrwuzzel: scale %d does not fit the %d x %d screen; using scale %d\n",
                 FScale, screen.W, screen.H, fitting);
  FScale = fitting;
  TPoint want{FScale * x, FScale * y};
  TPoint got = PlaceOnScreen(want, FScale * w, FScale * std::max(h, 1), screen);
  // The shift is kept in screen pixels, so the program goes on using the position it asked for.
  FOffset = {got.X - want.X, got.Y - want.Y};
  FInner->OpenWindow(caption, icon, ToScreenX(x), ToScreenY(y), FScale * w, h > 0 ? FScale * h : h);
}

void TScaledBackend::SetBounds(int x, int y, int w, int h) {
  // A height of 0 or less is passed on unscaled, as in OpenWindow.
  FInner->SetBounds(ToScreenX(x), ToScreenY(y), FScale * w, h > 0 ? FScale * h : h);
}

TRect TScaledBackend::ScreenBounds() {
  TRect s = FInner->ScreenBounds();
  if (s.Empty()) return s;
  int x0 = ToProgram(s.X - FOffset.X), y0 = ToProgram(s.Y - FOffset.Y);
  // Both edges are converted and then subtracted: at scale 2 with offset 5, a 1920 wide screen
  // from 0 runs from -3 to 957, which is 960.
  return {x0, y0, ToProgram(s.X + s.W - FOffset.X) - x0, ToProgram(s.Y + s.H - FOffset.Y) - y0};
}

void TScaledBackend::Present(const TSurface& form, const TRect& r) {
  TRect c = IntersectRect(r, {0, 0, form.Width, form.Height});
  if (c.Empty() || form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) return;
  if (FScale == 1) {
    FInner->Present(form, c);
    return;
  }
  // An inner backend that scales by itself returns true and spares the copy in FScaled.
  if (FInner->PresentScaled(form, c, FScale)) return;
  if (FScaled.Width != FScale * form.Width || FScaled.Height != FScale * form.Height)
    FScaled.SetSize(FScale * form.Width, FScale * form.Height);
  // Only the clipped part is refreshed, and only that part is handed on.
  ScalePixels(form, c, FScale, FScaled.Pixels.data(), size_t(FScaled.Width));
  FInner->Present(FScaled, {FScale * c.X, FScale * c.Y, FScale * c.W, FScale * c.H});
}
