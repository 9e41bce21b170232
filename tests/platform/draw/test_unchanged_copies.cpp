// Copies that skip what has not changed: a copy made again over a target and from a
// source that kept their pixels leaves them alone, and anything that changed either
// side since is copied anew. The proof is a long random mix of every drawing
// operation, done once on surfaces with stamps and once on surfaces without (which
// always copy everything); the pixels must agree after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/core/draw/gdi.h"

namespace {

// Makes u a surface without stamps (set up by hand, so every copy into it or from it is
// made in full) with the pixels of s.
void SetUnstamped(TSurface& u, const TSurface& s) {
  u.Width = s.Width;
  u.Height = s.Height;
  u.Pixels = s.Pixels;
}

TSurface Numbered(int w, int h, uint32_t base) {
  TSurface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.Row(y)[x] = (base + uint32_t(y) * 977 + uint32_t(x) * 13) & 0xFFFFFF;
  s.MarkDirty({0, 0, w, h});
  return s;
}

std::vector<uint64_t> StampsOf(const TSurface& s) {
  std::vector<uint64_t> v;
  for (int by = 0; by < s.BlockRows(); ++by)
    for (int bx = 0; bx < s.BlockCols(); ++bx) v.push_back(s.BlockStamp(bx, by));
  return v;
}

TEST(UnchangedCopies, AgreeWithFullCopiesThroughEveryKindOfChange) {
  // 0: the target, 1 and 2: sources (that are also drawn on and copied into).
  std::vector<TSurface> fast = {Numbered(100, 75, 0x100000), Numbered(64, 61, 0x200000),
                                Numbered(64, 61, 0x300000)};
  std::vector<TSurface> full(fast.size());
  for (size_t i = 0; i < fast.size(); ++i) SetUnstamped(full[i], fast[i]);
  ASSERT_TRUE(fast[0].HasStamps());
  ASSERT_FALSE(full[0].HasStamps());
  std::vector<TCanvas> fastDc, fullDc;
  for (size_t i = 0; i < fast.size(); ++i) {
    fastDc.emplace_back(&fast[i]);
    fullDc.emplace_back(&full[i]);
  }
  // Few places, so that the same copy comes back often; odd ones, so blocks are cut.
  const TRect places[] = {{5, 3, 24, 24},   {29, 3, 24, 24},  {0, 0, 100, 75}, {7, 9, 31, 17},
                          {-6, 50, 40, 40}, {70, 60, 40, 30}, {16, 16, 8, 8}};
  const int origins[][2] = {{0, 0}, {25, 0}, {3, 3}, {40, 37}, {-2, 5}};
  std::mt19937 rng(20261224);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  int skipped = 0;
  for (int step = 0; step < 6000; ++step) {
    const int kind = pick(100);
    std::string what;
    auto both = [&](auto&& draw) {
      draw(fastDc, fast);
      draw(fullDc, full);
    };
    if (kind < 55) {  // the same copies again and again
      const int to = pick(3), from = (to + 1 + pick(2)) % 3;
      const TRect p = places[pick(7)];
      const auto& o = origins[pick(5)];
      what = "copy " + std::to_string(from) + "->" + std::to_string(to);
      const std::vector<uint64_t> before = StampsOf(fast[size_t(to)]);
      both([&](std::vector<TCanvas>& dc, std::vector<TSurface>&) {
        BitBlt(&dc[size_t(to)], p.X, p.Y, p.W, p.H, &dc[size_t(from)], o[0], o[1], SRCCOPY);
      });
      if (StampsOf(fast[size_t(to)]) == before) ++skipped;
    } else if (kind < 65) {  // sprites ORed or ANDed in
      const int to = pick(3), from = (to + 1) % 3;
      const int x = pick(110) - 10, y = pick(80) - 10;
      const TRasterOp op = pick(2) ? SRCPAINT : SRCAND;
      what = "or/and";
      both([&](std::vector<TCanvas>& dc, std::vector<TSurface>&) {
        BitBlt(&dc[size_t(to)], x, y, 14, 22, &dc[size_t(from)], 15, 0, op);
      });
    } else if (kind < 72) {  // black rectangles
      const int to = pick(3), x = pick(100), y = pick(75), w = 1 + pick(30), h = 1 + pick(30);
      what = "black";
      both([&](std::vector<TCanvas>& dc, std::vector<TSurface>&) {
        BitBlt(&dc[size_t(to)], x, y, w, h, nullptr, 0, 0, BLACKNESS);
      });
    } else if (kind < 79) {  // lines
      const int to = pick(3), x0 = pick(100), y0 = pick(75), x1 = pick(100), y1 = pick(75);
      const COLORREF c = rng() & 0xFFFFFF;
      what = "line";
      both([&](std::vector<TCanvas>& dc, std::vector<TSurface>&) {
        SetPenColor(&dc[size_t(to)], c);
        MoveTo(&dc[size_t(to)], x0, y0);
        LineTo(&dc[size_t(to)], x1, y1);
      });
    } else if (kind < 85) {  // pixels written by hand, then marked
      const int to = pick(3);
      const int x = pick(fast[size_t(to)].Width), y = pick(fast[size_t(to)].Height);
      const uint32_t v = rng() & 0xFFFFFF;
      what = "by hand";
      fast[size_t(to)].Row(y)[x] = v;
      fast[size_t(to)].MarkDirty({x, y, 1, 1});
      full[size_t(to)].Row(y)[x] = v;
    } else if (kind < 90) {  // a copy within one surface
      const int to = pick(3);
      const TRect p = places[pick(7)];
      what = "within";
      both([&](std::vector<TCanvas>& dc, std::vector<TSurface>&) {
        BitBlt(&dc[size_t(to)], p.X, p.Y, p.W, p.H, &dc[size_t(to)], 2, 1, SRCCOPY);
      });
    } else if (kind < 94) {  // text
      const int to = pick(3), x = pick(90), y = pick(70);
      what = "text";
      both([&](std::vector<TCanvas>& dc, std::vector<TSurface>&) {
        SetBkMode(&dc[size_t(to)], TRANSPARENT);
        SetTextColor(&dc[size_t(to)], 0xFFFFFF);
        TextOutA(&dc[size_t(to)], x, y, "Wuzzel");
      });
    } else if (kind < 97) {  // a source replaced by a copy of the other one, in place
      const int to = 1 + pick(2), from = to == 1 ? 2 : 1;
      what = "assigned";
      fast[size_t(to)] = fast[size_t(from)];
      full[size_t(to)].Pixels = full[size_t(from)].Pixels;
    } else {  // a source swapped for a new surface at the same address
      const int to = 1 + pick(2);
      what = "renewed";
      TSurface fresh = Numbered(64, 61, rng() & 0xFFFFFF);
      full[size_t(to)].Pixels = fresh.Pixels;
      fast[size_t(to)] = std::move(fresh);
    }
    for (size_t i = 0; i < fast.size(); ++i)
      ASSERT_EQ(fast[i].Pixels, full[i].Pixels)
          << "surface " << i << " after step " << step << " (" << what << ")";
  }
  // The point of it all: many copies found nothing to do.
  EXPECT_GT(skipped, 200);
}

// A board redrawn tile by tile over itself and then copied on: with nothing changed,
// neither the board nor its copy is written again; one changed tile is copied on alone.
TEST(UnchangedCopies, ARedrawnBoardWritesOnlyWhatChanged) {
  TSurface tiles = Numbered(50, 25, 0x010203);
  TSurface board(642, 460), form(642, 460);
  TCanvas t(&tiles), b(&board), f(&form);
  auto drawBoard = [&](int changedCell) {
    for (int i = 0; i < 26 * 16; ++i)
      BitBlt(&b, 5 + 24 * (i % 26), 65 + 24 * (i / 26), 24, 24, &t, i == changedCell ? 25 : 0, 0,
             SRCCOPY);
    BitBlt(&f, 7, 68, 624, 385, &b, 4, 65, SRCCOPY);
  };
  drawBoard(-1);
  const std::vector<uint64_t> boardStamps = StampsOf(board), formStamps = StampsOf(form);
  form.Clean();
  drawBoard(-1);
  EXPECT_EQ(StampsOf(board), boardStamps);
  EXPECT_EQ(StampsOf(form), formStamps);
  EXPECT_EQ(form.Dirty.W, 624);  // still presented as drawn: the backend finds it unchanged

  drawBoard(100);  // cell (22, 3): x 533..556, y 137..160 on the board
  const std::vector<uint64_t> after = StampsOf(form);
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != formStamps[i];
  EXPECT_GT(changed, 0);
  EXPECT_LE(changed, 16);  // the cell's 24 x 24 pixels touch at most 4 x 4 blocks
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(form.Pixel(7 + 1 + 22 * 24 + x, 68 + 3 * 24 + y + 0), tiles.Pixel(25 + x, y))
          << x << "," << y;
}

}  // namespace
