// Surfaces, raster copies, stretch copies, pen lines and text output.
//
// Raster copies are the hot path of every game step (the whole board is copied several
// times per step), so rows go through memmove or through simple loops the compiler turns
// into vector code. The fonts behind the handles and their glyphs live in the font cache
// (font_cache.cpp); the font calls here only turn GDI's arguments into its requests.
#include "platform/core/draw/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/draw/font_cache.h"

// ---------------------------------------------------------------------------------------
// Rectangles and surfaces

TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.Empty()) return b.Empty() ? TRect{} : b;
  if (b.Empty()) return a;
  int x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
  int x1 = std::max(a.X + a.W, b.X + b.W), y1 = std::max(a.Y + a.H, b.Y + b.H);
  return {x0, y0, x1 - x0, y1 - y0};
}

TRect IntersectRect(const TRect& a, const TRect& b) {
  int x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
  int x1 = std::min(a.X + a.W, b.X + b.W), y1 = std::min(a.Y + a.H, b.Y + b.H);
  if (a.Empty() || b.Empty() || x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

TSurface::TSurface(const TSurface& o)
    : Width(o.Width), Height(o.Height), Pixels(o.Pixels), Dirty(o.Dirty) {
  Renew();
}

// Moves keep the stamp storage and only renumber it, so they allocate nothing.
TSurface::TSurface(TSurface&& o) noexcept { *this = std::move(o); }

TSurface& TSurface::operator=(const TSurface& o) {
  if (this != &o) {
    Pixels = o.Pixels;
    Width = o.Width;
    Height = o.Height;
    Dirty = o.Dirty;
    Renew();
  }
  return *this;
}

TSurface& TSurface::operator=(TSurface&& o) noexcept {
  if (this != &o) {
    Pixels = std::move(o.Pixels);
    Stamps = std::move(o.Stamps);
    Bands = std::move(o.Bands);
    Recent = std::move(o.Recent);
    Width = o.Width;
    Height = o.Height;
    Dirty = o.Dirty;
    Restamp();
    o.Width = o.Height = 0;
    o.Dirty = {};
    o.Pixels.clear();
    o.Stamps.clear();
    o.Bands.clear();
    o.Restamp();
  }
  return *this;
}

void TSurface::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // The pixels first: when they cannot be had, the surface stays as it was instead of
  // claiming a size it has no pixels for.
  TPixels pixels(size_t(w) * size_t(h), 0);
  Pixels.swap(pixels);
  Width = w;
  Height = h;
  // Everything is new; a backend showing this surface must show all of it.
  Dirty = {0, 0, Width, Height};
  if (Dirty.Empty()) Dirty = {};
  Renew();
}

void TSurface::Resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == Width && h == Height) return;
  TPixels next(size_t(w) * size_t(h), 0);
  int cw = std::min(w, Width), ch = std::min(h, Height);
  for (int y = 0; y < ch; ++y)
    std::memcpy(next.data() + size_t(y) * size_t(w), Row(y), size_t(cw) * sizeof(uint32_t));
  Pixels.swap(next);
  Width = w;
  Height = h;
  Dirty = {0, 0, Width, Height};
  if (Dirty.Empty()) Dirty = {};
  Renew();
}

void TSurface::MarkDirty(const TRect& r) {
  TRect c = IntersectRect(r, {0, 0, Width, Height});
  if (c.Empty()) return;
  Dirty = UnionRect(Dirty, c);
  StampBlocks(c, NextStamp());
}

uint64_t TSurface::NextStamp() {
  static uint64_t last = 0;
  return ++last;
}

void TSurface::Renew() {
  Stamps.assign(size_t(BlockCols()) * size_t(BlockRows()), 0);
  Bands.assign(size_t(BlockRows()), 0);
  Recent.reserve(kRecentWrites);  // noting a write never allocates
  Restamp();
}

void TSurface::Restamp() noexcept {
  const uint64_t stamp = NextStamp();
  std::fill(Stamps.begin(), Stamps.end(), stamp);
  std::fill(Bands.begin(), Bands.end(), stamp);
  Recent.clear();
  RecentNext = 0;
  RecentFloor = stamp;  // what came before is not known
  CopyIndex.clear();
  Copies.clear();
  NextCopy = 0;
}

void TSurface::NoteWrite(const TRect& r, uint64_t stamp) {
  if (Recent.capacity() < kRecentWrites) {  // no room was made: nothing is known
    RecentFloor = std::max(RecentFloor, stamp);
    return;
  }
  // Kept in order: a write noted late counts as newer than it is, which only makes
  // copies look at it more often.
  if (!Recent.empty())
    stamp = std::max(stamp, Recent[(RecentNext + Recent.size() - 1) % Recent.size()].Stamp);
  if (Recent.size() < kRecentWrites) {
    Recent.push_back({r, stamp});
    return;
  }
  TWrite& oldest = Recent[RecentNext];
  RecentFloor = std::max(RecentFloor, oldest.Stamp);
  oldest = {r, stamp};
  RecentNext = (RecentNext + 1) % kRecentWrites;
}

bool TSurface::WrittenSince(uint64_t since, const TRect& a, std::vector<TRect>& out) const {
  if (RecentFloor > since) return false;
  // Newest first, down to the first one not newer: the stamps never fall in the order
  // of writing. The newest is just before RecentNext, and the ring wraps there.
  auto scan = [&](size_t hi, size_t lo) {  // Recent[lo, hi), backwards
    for (size_t i = hi; i > lo; --i) {
      const TWrite& w = Recent[i - 1];
      if (w.Stamp <= since) return false;
      const int x0 = std::max(w.Area.X, a.X), x1 = std::min(w.Area.X + w.Area.W, a.X + a.W);
      const int y0 = std::max(w.Area.Y, a.Y), y1 = std::min(w.Area.Y + w.Area.H, a.Y + a.H);
      if (x0 < x1 && y0 < y1) out.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return true;
  };
  if (Recent.size() < kRecentWrites) {
    scan(Recent.size(), 0);
  } else if (scan(RecentNext, 0)) {
    scan(Recent.size(), RecentNext);
  }
  return true;
}

void TSurface::StampBlocks(const TRect& r, uint64_t stamp, bool noted) {
  const TRect c = IntersectRect(r, {0, 0, Width, Height});
  if (c.Empty() || !HasStamps()) return;
  if (noted) NoteWrite(c, stamp);
  const int cols = BlockCols();
  const int bx0 = c.X >> kBlockShift, bx1 = (c.X + c.W - 1) >> kBlockShift;
  for (int by = c.Y >> kBlockShift; by <= (c.Y + c.H - 1) >> kBlockShift; ++by) {
    std::fill(Stamps.begin() + (size_t(by) * size_t(cols) + size_t(bx0)),
              Stamps.begin() + (size_t(by) * size_t(cols) + size_t(bx1) + 1), stamp);
    Bands[size_t(by)] = std::max(Bands[size_t(by)], stamp);
  }
}

namespace {
// The rectangle as one key; none is made for sizes past 16 bits.
bool CopyKey(const TRect& r, uint64_t& key) {
  if (r.X < 0 || r.Y < 0 || r.W <= 0 || r.H <= 0 || r.X > 0xFFFF || r.Y > 0xFFFF || r.W > 0xFFFF ||
      r.H > 0xFFFF)
    return false;
  key = uint64_t(r.X) | uint64_t(r.Y) << 16 | uint64_t(r.W) << 32 | uint64_t(r.H) << 48;
  return true;
}
// A board of tiles is a few hundred copies; a figure moving over it adds one per place.
constexpr size_t kRememberedCopies = 4096;
}  // namespace

TSurface::TCopy* TSurface::FindCopy(const TRect& r) {
  uint64_t key;
  if (!CopyKey(r, key)) return nullptr;
  size_t i = NextCopy;
  if (i >= Copies.size() || Copies[i].first != key) {
    auto it = CopyIndex.find(key);
    if (it == CopyIndex.end()) return nullptr;
    i = it->second;
  }
  NextCopy = i + 1;
  return &Copies[i].second;
}

void TSurface::RememberCopy(const TRect& r, const TCopy& c) {
  uint64_t key;
  if (!CopyKey(r, key)) return;
  auto it = CopyIndex.find(key);
  if (it != CopyIndex.end()) {
    Copies[it->second].second = c;
    NextCopy = it->second + 1;
    return;
  }
  if (Copies.size() >= kRememberedCopies) {
    Copies.clear();
    CopyIndex.clear();
  }
  try {
    Copies.push_back({key, c});
    CopyIndex.emplace(key, uint32_t(Copies.size() - 1));
  } catch (const std::bad_alloc&) {  // not remembered: the next such copy is made in full
    Copies.clear();
    CopyIndex.clear();
  }
  NextCopy = Copies.size();
}

// ---------------------------------------------------------------------------------------
// Raster copies

namespace {

// Row kernels, eight pixels at a time in two 16-byte vectors (SSE2 on every x86-64, NEON
// on ARM); the optimiser does not vectorise the plain loop at -O2. Callers guarantee that
// source and destination rows do not overlap (same-surface copies go through a
// temporary row).
typedef uint32_t TVec4 __attribute__((vector_size(16)));

template <class Op>
inline void CombineRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, Op op) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    TVec4 a0, a1, b0, b1;
    std::memcpy(&a0, d + i, 16);
    std::memcpy(&a1, d + i + 4, 16);
    std::memcpy(&b0, s + i, 16);
    std::memcpy(&b1, s + i + 4, 16);
    a0 = op(a0, b0);
    a1 = op(a1, b1);
    std::memcpy(d + i, &a0, 16);
    std::memcpy(d + i + 4, &a1, 16);
  }
  for (; i < n; ++i) d[i] = op(d[i], s[i]);
}
void OrRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
  CombineRow(d, s, n, [](auto a, auto b) { return a | b; });
}
void AndRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
  CombineRow(d, s, n, [](auto a, auto b) { return a & b; });
}

TSurface* SurfaceOf(HDC dc) { return dc ? dc->Surface : nullptr; }

bool KnownOp(TRasterOp op) {
  return op == SRCCOPY || op == SRCPAINT || op == SRCAND || op == BLACKNESS;
}

void FillRect(TSurface& d, TRect r, uint32_t pixel) {
  r = IntersectRect(r, {0, 0, d.Width, d.Height});
  if (r.Empty()) return;
  for (int y = r.Y; y < r.Y + r.H; ++y) std::fill_n(d.Row(y) + r.X, r.W, pixel);
  d.MarkDirty(r);
}

// The destination pixel from the source pixel s and the destination pixel d.
inline uint32_t Combine(TRasterOp op, uint32_t s, uint32_t d) {
  switch (op) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    default: return 0;
  }
}

// Copies the rows of the part p of D from S (at p moved by dx, dy) that differ; the
// rows written, if any, become one recent write.
void CopyDiffering(TSurface& D, const TSurface& S, const TRect& p, int dx, int dy, uint64_t stamp,
                   bool noted) {
  const size_t bytes = size_t(p.W) * sizeof(uint32_t);
  int first = -1, last = -1;
  for (int y = p.Y; y < p.Y + p.H; ++y) {
    uint32_t* d = D.Row(y) + p.X;
    const uint32_t* s = S.Row(y + dy) + p.X + dx;
    if (std::memcmp(d, s, bytes) == 0) continue;
    std::memcpy(d, s, bytes);
    if (first < 0) first = y;
    last = y;
  }
  if (first >= 0) D.StampBlocks({p.X, first, p.W, last - first + 1}, stamp, noted);
}

// A copy from S at (sx, sy) into the rectangle a of D (cut to both). When the same copy
// filled a before, only what D or S had written over since is looked at, and of that
// only the rows that differ are written: the board redrawn every game step changes in
// a few cells, and its copy to the window in as few. The recent writes of both say
// where, pixel for pixel; when either no longer knows all of them, the blocks whose
// stamps changed since do.
void CopyRemembering(TSurface& D, const TSurface& S, const TRect& a, int sx, int sy) {
  const uint64_t stamp = TSurface::NextStamp();
  D.Dirty = UnionRect(D.Dirty, a);
  auto copyAll = [&] {
    for (int i = 0; i < a.H; ++i)
      std::memcpy(D.Row(a.Y + i) + a.X, S.Row(sy + i) + sx, size_t(a.W) * sizeof(uint32_t));
    D.StampBlocks(a, stamp);
  };
  TSurface::TCopy* last = D.FindCopy(a);
  if (!last || last->Source != &S || last->SX != sx || last->SY != sy) {
    copyAll();
    D.RememberCopy(a, {&S, sx, sy, stamp});
    return;
  }
  // Comparing first pays only where little changed; where much did, all is copied.
  const long long whole = (long long)a.W * a.H, much = whole / 2;
  const uint64_t since = last->Stamp;
  last->Stamp = stamp;
  const int dx = sx - a.X, dy = sy - a.Y;  // from the target to the source
  constexpr int kShift = TSurface::kBlockShift;
  const int by0 = a.Y >> kShift, by1 = (a.Y + a.H - 1) >> kShift;
  // Whether a row of blocks of the target, or the source's rows under it, changed since.
  auto bandChanged = [&](int by) {
    const int y0 = std::max(a.Y, by << kShift), y1 = std::min(a.Y + a.H, (by + 1) << kShift);
    if (D.BandStamp(by) > since) return true;
    for (int sby = (y0 + dy) >> kShift; sby <= (y1 - 1 + dy) >> kShift; ++sby)
      if (S.BandStamp(sby) > since) return true;
    return false;
  };
  // Most copies of a redrawn board find both sides unchanged in all their rows of blocks,
  // and most of the others in every block under them: a figure changes a few blocks of
  // rows that cross the whole board.
  bool changed = false;
  for (int by = by0; !changed && by <= by1; ++by) changed = bandChanged(by);
  if (!changed) return;
  auto blocksChanged = [since](const TSurface& s, const TRect& r) {
    for (int by = r.Y >> kShift; by <= (r.Y + r.H - 1) >> kShift; ++by) {
      if (s.BandStamp(by) <= since) continue;
      for (int bx = r.X >> kShift; bx <= (r.X + r.W - 1) >> kShift; ++bx)
        if (s.BlockStamp(bx, by) > since) return true;
    }
    return false;
  };
  if (!blocksChanged(D, a) && !blocksChanged(S, {sx, sy, a.W, a.H})) return;
  static std::vector<TRect> parts;  // drawing happens on one thread
  parts.clear();
  size_t fromSource = 0;
  bool known = false;
  try {
    known = D.WrittenSince(since, a, parts) &&
            (fromSource = parts.size(), S.WrittenSince(since, {sx, sy, a.W, a.H}, parts));
  } catch (const std::bad_alloc&) {
    copyAll();
    return;
  }
  if (known) {
    for (size_t i = fromSource; i < parts.size(); ++i) {
      parts[i].X -= dx;
      parts[i].Y -= dy;
    }
    // Writes that overlap would be compared again and again: then their bounding box
    // once, which is never more than the copy itself.
    long long area = 0;
    TRect box{};
    for (const TRect& p : parts) {
      area += (long long)p.W * p.H;
      box = UnionRect(box, p);
    }
    if (std::min(area, (long long)box.W * box.H) > much) {
      copyAll();
      return;
    }
    if (area > (long long)box.W * box.H) {
      CopyDiffering(D, S, box, dx, dy, stamp, true);
      return;
    }
    for (const TRect& p : parts) CopyDiffering(D, S, p, dx, dy, stamp, true);
    return;
  }
  const int bx0 = a.X >> kShift, bx1 = (a.X + a.W - 1) >> kShift;
  // The part of a in one block, and whether the target's block or the source's blocks
  // under it changed since.
  auto blockChanged = [&](int bx, int by, TRect& part) {
    const int y0 = std::max(a.Y, by << kShift), y1 = std::min(a.Y + a.H, (by + 1) << kShift);
    const int x0 = std::max(a.X, bx << kShift), x1 = std::min(a.X + a.W, (bx + 1) << kShift);
    part = {x0, y0, x1 - x0, y1 - y0};
    if (D.BlockStamp(bx, by) > since) return true;
    for (int sby = (y0 + dy) >> kShift; sby <= (y1 - 1 + dy) >> kShift; ++sby)
      for (int sbx = (x0 + dx) >> kShift; sbx <= (x1 - 1 + dx) >> kShift; ++sbx)
        if (S.BlockStamp(sbx, sby) > since) return true;
    return false;
  };
  // How much changed, from the stamps alone, before any pixel is compared.
  long long area = 0;
  TRect part;
  for (int by = by0; area <= much && by <= by1; ++by)
    if (bandChanged(by))
      for (int bx = bx0; bx <= bx1; ++bx)
        if (blockChanged(bx, by, part)) area += (long long)part.W * part.H;
  if (area > much) {
    copyAll();
    return;
  }
  TRect written{};
  for (int by = by0; by <= by1; ++by) {
    if (!bandChanged(by)) continue;
    for (int bx = bx0; bx <= bx1; ++bx) {
      if (!blockChanged(bx, by, part)) continue;
      const uint64_t before = D.BlockStamp(bx, by);
      CopyDiffering(D, S, part, dx, dy, stamp, false);
      if (D.BlockStamp(bx, by) != before) written = UnionRect(written, part);
    }
  }
  if (!written.Empty()) D.NoteWrite(written, stamp);
}

}  // namespace

void BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, TRasterOp op) {
  TSurface* D = SurfaceOf(dst);
  if (!D || w <= 0 || h <= 0 || !KnownOp(op)) return;
  if (op == BLACKNESS) {  // needs no source at all
    FillRect(*D, {x, y, w, h}, 0);
    return;
  }
  TSurface* S = SurfaceOf(src);
  if (!S) return;

  // Cut the rectangle to both surfaces, moving both origins together. 64-bit arithmetic
  // keeps absurd coordinates from overflowing.
  long long X = x, Y = y, SX = sx, SY = sy, W = w, H = h;
  if (X < 0) {
    SX -= X;
    W += X;
    X = 0;
  }
  if (Y < 0) {
    SY -= Y;
    H += Y;
    Y = 0;
  }
  if (SX < 0) {
    X -= SX;
    W += SX;
    SX = 0;
  }
  if (SY < 0) {
    Y -= SY;
    H += SY;
    SY = 0;
  }
  W = std::min({W, D->Width - X, S->Width - SX});
  H = std::min({H, D->Height - Y, S->Height - SY});
  if (W <= 0 || H <= 0) return;
  const int cx = int(X), cy = int(Y), csx = int(SX), csy = int(SY), cw = int(W), ch = int(H);

  const bool same = D == S;
  if (op == SRCCOPY && !same && D->HasStamps() && S->HasStamps()) {
    CopyRemembering(*D, *S, {cx, cy, cw, ch}, csx, csy);
    return;
  }
  // Same surface with the target below the source: walk rows bottom-up, as memmove would.
  const bool upward = same && cy > csy;
  std::vector<uint32_t> tmp;
  if (same && op != SRCCOPY) tmp.resize(size_t(cw));
  for (int i = 0; i < ch; ++i) {
    int r = upward ? ch - 1 - i : i;
    uint32_t* d = D->Row(cy + r) + cx;
    const uint32_t* s = S->Row(csy + r) + csx;
    if (op == SRCCOPY) {
      std::memmove(d, s, size_t(cw) * sizeof(uint32_t));
      continue;
    }
    if (same) {
      std::memcpy(tmp.data(), s, size_t(cw) * sizeof(uint32_t));
      s = tmp.data();
    }
    if (op == SRCPAINT)
      OrRow(d, s, cw);
    else
      AndRow(d, s, cw);
  }
  D->MarkDirty({cx, cy, cw, ch});
}

namespace {

// One axis of a stretch: for every destination index the half-open range of source
// indices that lands on it. Bresenham stepping as the default stretch mode does it:
// shrinking hands every source pixel to one destination pixel (the dropped ones are
// ANDed into the kept ones), enlarging repeats source pixels.
struct TSpan {
  int Lo, Hi;
};
std::vector<TSpan> StretchSpans(int n /*source*/, int m /*destination*/) {
  std::vector<TSpan> spans(size_t(m), TSpan{0, 0});
  if (n >= m) {  // shrink (or 1:1): walk the source, step the destination
    long long err = 3LL * m - 2LL * n;
    int d = 0;
    spans[0].Lo = 0;
    for (int s = 0; s < n; ++s) {
      spans[size_t(d)].Hi = s + 1;
      if (err > 0) {
        if (++d < m) spans[size_t(d)].Lo = s + 1;
        err += 2LL * m - 2LL * n;
      } else {
        err += 2LL * m;
      }
      if (d >= m) break;
    }
  } else {  // enlarge: walk the destination, step the source
    long long err = 3LL * n - 2LL * m;
    int s = 0;
    for (int d = 0; d < m; ++d) {
      spans[size_t(d)] = {s, s + 1};
      if (err > 0) {
        s = std::min(s + 1, n - 1);
        err += 2LL * n - 2LL * m;
      } else {
        err += 2LL * n;
      }
    }
  }
  return spans;
}

}  // namespace

void StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                TRasterOp op) {
  TSurface* D = SurfaceOf(dst);
  TSurface* S = SurfaceOf(src);
  if (!D || w <= 0 || h <= 0 || !KnownOp(op)) return;
  if (op == BLACKNESS) {
    FillRect(*D, {x, y, w, h}, 0);
    return;
  }
  if (!S || sw <= 0 || sh <= 0) return;
  // The per-axis tables are as long as the stretch; sizes past any real picture are
  // refused rather than allocated.
  constexpr int kMaxStretch = 1 << 16;
  if (w > kMaxStretch || h > kMaxStretch || sw > kMaxStretch || sh > kMaxStretch) return;
  TRect target = IntersectRect({x, y, w, h}, {0, 0, D->Width, D->Height});
  if (target.Empty()) return;

  const std::vector<TSpan> xs = StretchSpans(sw, w), ys = StretchSpans(sh, h);
  // Source indices are cut to the source surface; a destination pixel none of whose
  // source pixels lies inside the source is left as it is.
  auto cut = [](TSpan sp, int origin, int limit) {
    return TSpan{std::clamp(origin + sp.Lo, 0, limit), std::clamp(origin + sp.Hi, 0, limit)};
  };

  // Read the source through a private copy when both are the same surface, so that the
  // output never feeds back into the input.
  std::vector<uint32_t> copy;
  const uint32_t* sp = S->Pixels.data();
  if (D == S) {
    copy.assign(S->Pixels.begin(), S->Pixels.end());
    sp = copy.data();
  }
  const size_t stride = size_t(S->Width);

  std::vector<TSpan> cols(size_t(target.W));
  for (int i = 0; i < target.W; ++i)
    cols[size_t(i)] = cut(xs[size_t(target.X - x + i)], sx, S->Width);
  const int c0 = cols.front().Lo, c1 = cols.back().Hi;  // columns read, in source coordinates
  std::vector<uint32_t> rowAnd(size_t(std::max(c1 - c0, 0)));

  TRect drawn{};
  for (int j = 0; j < target.H; ++j) {
    TSpan rows = cut(ys[size_t(target.Y - y + j)], sy, S->Height);
    if (rows.Lo >= rows.Hi || c0 >= c1) continue;
    // AND the source rows of this destination row together, then the columns.
    std::memcpy(rowAnd.data(), sp + size_t(rows.Lo) * stride + size_t(c0),
                rowAnd.size() * sizeof(uint32_t));
    for (int r = rows.Lo + 1; r < rows.Hi; ++r)
      AndRow(rowAnd.data(), sp + size_t(r) * stride + size_t(c0), int(rowAnd.size()));
    uint32_t* d = D->Row(target.Y + j) + target.X;
    int first = -1, last = -1;
    for (int i = 0; i < target.W; ++i) {
      TSpan c = cols[size_t(i)];
      if (c.Lo >= c.Hi) continue;
      uint32_t v = 0xFFFFFF;
      for (int k = c.Lo; k < c.Hi; ++k) v &= rowAnd[size_t(k - c0)];
      d[i] = Combine(op, v, d[i]);
      if (first < 0) first = i;
      last = i;
    }
    if (first >= 0) drawn = UnionRect(drawn, {target.X + first, target.Y + j, last - first + 1, 1});
  }
  D->MarkDirty(drawn);
}

// ---------------------------------------------------------------------------------------
// Pen lines

void SetPenColor(HDC dc, COLORREF c) {
  if (dc) dc->PenColor = c & 0xFFFFFF;
}

void MoveTo(HDC dc, int x, int y) {
  if (!dc) return;
  dc->PenX = x;
  dc->PenY = y;
}

namespace {
// floor((2 i minor + major - 1) / (2 major)) for 0 <= i, minor <= major < 2^33 in 64-bit
// arithmetic, which is all that 32-bit targets have: i is split at bit 16 so that no
// product overflows.
long long MinorOffset(long long i, long long minor, long long major) {
  const long long n = 2 * major, twoMinor = 2 * minor;
  const long long a = (i >> 16) * twoMinor;
  return (a / n << 16) + ((a % n << 16) + (i & 0xFFFF) * twoMinor + major - 1) / n;
}
}  // namespace

void LineTo(HDC dc, int x, int y) {
  if (!dc) return;
  const int x0 = dc->PenX, y0 = dc->PenY;
  dc->PenX = x;
  dc->PenY = y;
  TSurface* s = dc->Surface;
  if (!s) return;
  const uint32_t pixel = PixelFromColorRef(dc->PenColor);
  const long long dx = std::llabs((long long)x - x0), dy = std::llabs((long long)y - y0);
  const int stepX = x > x0 ? 1 : -1, stepY = y > y0 ? 1 : -1;
  const long long steps = std::max(dx, dy);  // pixels covered: the end point is not one
  if (steps == 0) return;

  if (dy == 0) {  // horizontal: [x0, x) in either direction, cut to the surface
    if (y0 < 0 || y0 >= s->Height) return;
    long long a = stepX > 0 ? x0 : (long long)x + 1, b = stepX > 0 ? x : (long long)x0 + 1;
    a = std::max(a, 0LL);
    b = std::min(b, (long long)s->Width);
    if (a >= b) return;
    std::fill(s->Row(y0) + a, s->Row(y0) + b, pixel);
    s->MarkDirty({int(a), y0, int(b - a), 1});
    return;
  }
  if (dx == 0) {  // vertical
    if (x0 < 0 || x0 >= s->Width) return;
    long long a = stepY > 0 ? y0 : (long long)y + 1, b = stepY > 0 ? y : (long long)y0 + 1;
    a = std::max(a, 0LL);
    b = std::min(b, (long long)s->Height);
    if (a >= b) return;
    for (long long r = a; r < b; ++r) s->Row(int(r))[x0] = pixel;
    s->MarkDirty({x0, int(a), 1, int(b - a)});
    return;
  }
  // Bresenham along the major axis, the last point left out: step i of the major axis
  // moves the minor one by i * minor / major, rounded to the nearest with halves toward
  // the start. The closed form lets a line from far outside start where it enters the
  // surface.
  const bool xMajor = dx >= dy;
  const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const long long m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const int mStep = xMajor ? stepX : stepY, nStep = xMajor ? stepY : stepX;
  const long long mLimit = xMajor ? s->Width : s->Height, nLimit = xMajor ? s->Height : s->Width;
  long long lo = mStep > 0 ? -m0 : m0 - (mLimit - 1), hi = mStep > 0 ? mLimit - m0 : m0 + 1;
  lo = std::max(lo, 0LL);
  hi = std::min(hi, steps);
  TRect box{};
  for (long long i = lo; i < hi; ++i) {
    const long long off = MinorOffset(i, minor, major);
    const long long m = m0 + mStep * i, n = n0 + nStep * off;
    if (n < 0 || n >= nLimit) continue;
    const int px = int(xMajor ? m : n), py = int(xMajor ? n : m);
    s->Row(py)[px] = pixel;
    box = UnionRect(box, {px, py, 1, 1});
  }
  s->MarkDirty(box);
}

// ---------------------------------------------------------------------------------------
// Fonts

// A request without a weight gets FW_NORMAL, the weight the cache gives the stock font.
static_assert(FW_NORMAL == kRegularWeight);

HFONT CreateFontA(int height, int width, int /*escapement*/, int /*orientation*/, int weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeout, uint32_t /*charset*/,
                  uint32_t /*outPrecision*/, uint32_t /*clipPrecision*/, uint32_t /*quality*/,
                  uint32_t pitchAndFamily, const char* faceName) {
  TRequestKey key;
  key.Height = std::clamp(height, -kMaxPpem, kMaxPpem);
  key.Width = std::clamp(width, -kMaxPpem, kMaxPpem);
  key.Weight = weight <= 0 ? FW_NORMAL : std::min(weight, 1000);
  key.Italic = italic != 0;
  key.Underline = underline != 0;
  key.StrikeOut = strikeout != 0;
  key.Script = (pitchAndFamily & 0xF0u) == FF_SCRIPT;
  if (faceName)
    for (const char* c = faceName; *c && key.Face.size() < 31; ++c)  // LF_FACESIZE - 1
      key.Face.push_back(char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c));
  // Escapement and orientation have no visible effect in the default graphics mode.
  return NewFontHandle(std::move(key));
}

HFONT SelectObject(HDC dc, HFONT font) {
  if (!dc) return nullptr;
  HFONT old = dc->Font;
  dc->Font = font;
  return old;
}

void DeleteObject(HFONT font) { FreeFontHandle(font); }

// ---------------------------------------------------------------------------------------
// Text

int SetBkMode(HDC dc, int mode) {
  if (!dc) return 0;
  int old = dc->BkMode;
  if (mode == TRANSPARENT || mode == OPAQUE) dc->BkMode = mode;
  return old;
}

unsigned SetTextAlign(HDC dc, unsigned flags) {
  if (!dc) return 0;
  unsigned old = dc->TextAlign;
  dc->TextAlign = flags;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  if (!dc) return 0;
  COLORREF old = dc->TextColor;
  dc->TextColor = c & 0xFFFFFF;
  return old;
}

namespace {

// Blends the text colour c over d with coverage a (0..255): red and blue in one word,
// green in another, weights out of 256 so that full coverage gives c exactly and none
// leaves d.
inline uint32_t Blend(uint32_t d, uint32_t c, uint32_t a) {
  const uint32_t w = a + (a >> 7), nw = 256 - w;
  const uint32_t rb = ((d & 0xFF00FFu) * nw + (c & 0xFF00FFu) * w) >> 8;
  const uint32_t g = ((d & 0x00FF00u) * nw + (c & 0x00FF00u) * w) >> 8;
  return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

int TextWidth(TFontEntry& f, const uint8_t* t, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += f.Glyphs->Glyph(t[i]).Advance;
  return w;
}

}  // namespace

bool GetTextExtentPoint32A(HDC dc, const char* text, int length, TSize* size) {
  if (!size) return false;
  *size = {};
  if (!dc || length < 0 || (length > 0 && !text)) return false;
  TFontEntry& f = FontEntryOf(dc->Font);
  size->cx = TextWidth(f, reinterpret_cast<const uint8_t*>(text), length);
  size->cy = f.Glyphs->Ascent + f.Glyphs->Descent;
  return true;
}

void TextOutA(HDC dc, int x, int y, const char* text, int length) {
  if (!dc || !dc->Surface || length <= 0 || !text) return;
  TSurface& s = *dc->Surface;
  TFontEntry& f = FontEntryOf(dc->Font);
  TGlyphSet& gs = *f.Glyphs;
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const int width = TextWidth(f, t, length);

  // The flags overlap (centre contains right, baseline contains bottom): mask first.
  int left = x;
  switch (dc->TextAlign & 6u) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
  }
  int baseline = y + gs.Ascent;
  switch (dc->TextAlign & 24u) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = y - gs.Descent; break;
    default: break;
  }

  const TRect bounds{0, 0, s.Width, s.Height};
  TRect drawn{};
  auto fill = [&](TRect r, uint32_t pixel) {
    r = IntersectRect(r, bounds);
    if (r.Empty()) return;
    for (int yy = r.Y; yy < r.Y + r.H; ++yy) std::fill_n(s.Row(yy) + r.X, r.W, pixel);
    drawn = UnionRect(drawn, r);
  };
  if (dc->BkMode == OPAQUE)
    fill({left, baseline - gs.Ascent, width, gs.Ascent + gs.Descent},
         PixelFromColorRef(dc->BkColor));

  const uint32_t colour = PixelFromColorRef(dc->TextColor);
  int pen = left;
  for (int i = 0; i < length; ++i) {
    const TGlyph& g = gs.Glyph(t[i]);
    const int gx = pen + g.Left, gy = baseline - g.Top;
    pen += g.Advance;
    TRect box = IntersectRect({gx, gy, g.Width, g.Rows}, bounds);
    if (box.Empty()) continue;
    const uint8_t* cov = gs.Coverage(g);
    for (int yy = box.Y; yy < box.Y + box.H; ++yy) {
      const uint8_t* a = cov + size_t(yy - gy) * size_t(g.Width) + size_t(box.X - gx);
      uint32_t* d = s.Row(yy) + box.X;
      for (int xx = 0; xx < box.W; ++xx) d[xx] = Blend(d[xx], colour, a[xx]);
    }
    drawn = UnionRect(drawn, box);
  }

  // Underline and strikeout run under the whole text, in the text colour.
  if (f.Underline) fill({left, baseline + gs.UnderlineTop, width, gs.UnderlineHeight}, colour);
  if (f.StrikeOut) fill({left, baseline + gs.StrikeOutTop, width, gs.StrikeOutHeight}, colour);
  s.MarkDirty(drawn);
}

void TShownBlocks::Follow(const TSurface& form) {
  const size_t blocks = size_t(form.BlockCols()) * size_t(form.BlockRows());
  if (FForm == &form && FBlocks.size() == blocks && FBands.size() == size_t(form.BlockRows()))
    return;
  FForm = &form;
  FBlocks.assign(blocks, 0);
  FBands.assign(size_t(form.BlockRows()), 0);
}

void TShownBlocks::Forget() {
  FForm = nullptr;
  FBlocks.clear();
  FBands.clear();
}

void TShownBlocks::Got(const TSurface& form, int bx0, int bx1, int by) {
  // A row of blocks the window has all of has no block that changed since: nothing to
  // note (most of the board's rows, at every present of a game step).
  if (BandShown(form, by)) return;
  const int cols = form.BlockCols();
  uint64_t* shown = FBlocks.data() + size_t(by) * size_t(cols);
  for (int bx = bx0; bx < bx1; ++bx) shown[bx] = form.BlockStamp(bx, by);
  for (int bx = 0; bx < cols; ++bx)
    if (shown[bx] != form.BlockStamp(bx, by)) return;
  FBands[size_t(by)] = form.BandStamp(by);
}

void TShownBlocks::GotAll(const TSurface& form) {
  Follow(form);
  for (int by = 0; by < form.BlockRows(); ++by) Got(form, 0, form.BlockCols(), by);
}
