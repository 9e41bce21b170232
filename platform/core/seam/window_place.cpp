// Window placement and the desktop's scale.
#include "platform/core/seam/window_place.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The value of one resource in the resource database text, or "".
std::string ResourceValue(const std::string& db, const std::string& name) {
  size_t pos = 0;
  while (pos < db.size()) {
    size_t end = db.find('\n', pos);
    if (end == std::string::npos) end = db.size();
    std::string line = db.substr(pos, end - pos);
    pos = end + 1;
    // This only tests a prefix, so "Xft.dpiX: 1" gets past it; the check for a colon after
    // optional blanks is what turns that line away.
    if (line.compare(0, name.size(), name) != 0) continue;
    size_t colon = line.find_first_not_of(" \t", name.size());
    if (colon == std::string::npos || line[colon] != ':') continue;
    size_t v = line.find_first_not_of(" \t", colon + 1);
    return v == std::string::npos ? std::string() : line.substr(v);
  }
  return {};
}

}  // namespace

int DesktopScaleFrom(const char* gdkScale, const std::string& xresources) {
  if (gdkScale && *gdkScale) {
    char* end = nullptr;
    long v = std::strtol(gdkScale, &end, 10);
    // Text after the number, as in "1.5", or a value below 1 falls through to Xft.dpi. The cap is
    // applied while v is still a long, so a huge value cannot overflow the int: 9 gives 4.
    if (*end == '\0' && v >= 1) return int(std::min<long>(v, kMaxScale));
  }
  std::string dpi = ResourceValue(xresources, "Xft.dpi");
  if (!dpi.empty()) {
    char* end = nullptr;
    // The range check below keeps the cast to int defined. 144 gives (144 + 48) / 96 = 2, 143
    // still gives 1, and 40 gives 0, which the clamp lifts to 1.
    double v = std::strtod(dpi.c_str(), &end);
    // 96 dpi is one; halfway to the next whole step counts as that step.
    if (end != dpi.c_str() && v > 0 && v < 100000)
      return std::clamp(int((v + 48) / 96), 1, kMaxScale);
  }
  return 0;
}

int FittingScale(int asked, int w, int h, const TRect& screen) {
  int n = std::clamp(asked, 1, kMaxScale);
  if (screen.Empty()) return n;
  while (n > 1 && (n * w > screen.W || n * h > screen.H)) --n;
  // May still be too large for the screen at 1, as there is no smaller step; PlaceOnScreen then
  // decides which part shows.
  return n;
}

TPoint PlaceOnScreen(TPoint p, int w, int h, const TRect& screen) {
  if (screen.Empty()) return p;
  // The order matters: max comes last so that the left edge wins. With a screen 800 wide at 0 and
  // w 1000, min gives -200 and max brings it back to 0.
  p.X = std::max(std::min(p.X, screen.X + screen.W - w), screen.X);
  p.Y = std::max(std::min(p.Y, screen.Y + screen.H - h), screen.Y);
  return p;
}

TPoint OpeningPlace(TPoint design, int w, int h, int scale, const TRect& work) {
  const TPoint want{scale * design.X, scale * design.Y};
  if (work.Empty()) return want;
  // w and h are unscaled here, so every size is multiplied by scale before it is compared with the
  // work area.
  const bool fits = want.X >= work.X && want.Y >= work.Y && want.X + scale * w <= work.X + work.W &&
                    want.Y + scale * h <= work.Y + work.H;
  if (fits) return want;
  if (scale == 1) return PlaceOnScreen(want, w, h, work);
  // Centred; its top-left corner wins where it is larger than the work area.
  return PlaceOnScreen({work.X + (work.W - scale * w) / 2, work.Y + (work.H - scale * h) / 2},
                       scale * w, scale * h, work);
}
