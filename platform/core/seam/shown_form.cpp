// What a window shows: the changed parts of the form, and the form as last sent.
#include "platform/core/seam/shown_form.h"

#include <algorithm>
#include <cstring>

namespace {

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
