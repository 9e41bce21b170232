// Checks the eleven pictures against what the game's raster copies rely on: sizes, grids,
// seams, black backgrounds for ORed sprites, the flat counter boxes, lit buttons in register,
// the panel's pattern.
// Only on Linux: reads the pictures with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef ASSETS_DIR
#error "ASSETS_DIR must name the assets folder, e.g. -DASSETS_DIR='\"/path/to/assets\"'"
#endif

namespace {

struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TRgb& o) const { return R == o.R && G == o.G && B == o.B; }
  bool operator!=(const TRgb& o) const { return !(*this == o); }
  bool Black() const { return R == 0 && G == 0 && B == 0; }
};

std::ostream& operator<<(std::ostream& os, const TRgb& c) {
  return os << "(" << int(c.R) << "," << int(c.G) << "," << int(c.B) << ")";
}

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // RGB, row by row
  TRgb At(int x, int y) const {
    const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  void Put(int x, int y, TRgb c) {
    uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 3];
    p[0] = c.R, p[1] = c.G, p[2] = c.B;
  }
};

TPicture Load(const std::string& name) {
  TPicture pic;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(ASSETS_DIR) + "/" + name;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << img.message;
    return pic;
  }
  img.format = PNG_FORMAT_RGB;
  pic.Width = static_cast<int>(img.width);
  pic.Height = static_cast<int>(img.height);
  pic.Pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pic.Pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path << ": " << img.message;
    pic = TPicture{};
  }
  return pic;
}

// Each picture is decoded once for the whole run.
const TPicture& Pic(const std::string& name) {
  static std::map<std::string, TPicture> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, Load(name)).first;
  return it->second;
}

// Shorthand for "every pixel of this rectangle is black", with the first offender in the message.
::testing::AssertionResult AllBlack(const TPicture& p, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (!p.At(x, y).Black())
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << p.At(x, y);
  return ::testing::AssertionSuccess();
}

// -------------------------------------------------------------------------------------------------
// Sizes

struct TSizeCase {
  const char* Name;
  int Width, Height;
};

void PrintTo(const TSizeCase& c, std::ostream* os) { *os << c.Name; }

class PictureSize : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(PictureSize, DecodesToItsExactSize) {
  const TSizeCase& c = GetParam();
  const TPicture& p = Pic(c.Name);
  EXPECT_EQ(p.Width, c.Width) << c.Name;
  EXPECT_EQ(p.Height, c.Height) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Eleven, PictureSize,
    ::testing::Values(TSizeCase{"title_bar.png", 640, 60}, TSizeCase{"options_lit.png", 75, 33},
                      TSizeCase{"buttons_lit.png", 66, 33}, TSizeCase{"hero.png", 175, 20},
                      TSizeCase{"digits.png", 99, 17}, TSizeCase{"tiles.png", 400, 100},
                      TSizeCase{"ghosts.png", 209, 22}, TSizeCase{"score_labels.png", 222, 29},
                      TSizeCase{"background.png", 64, 64}, TSizeCase{"menu_panel.png", 300, 300},
                      TSizeCase{"glow.png", 44, 43}),
    [](const auto& info) {
      std::string n = info.param.Name;
      return n.substr(0, n.find('.'));
    });

// -------------------------------------------------------------------------------------------------
// Wall pieces. Tile code k joins the neighbours whose weights (up 1, down 2, left 4, right 8) add
// to k + 1. Checking all 14 x 14 pairs covers every pair of neighbouring wall cells the eight maps
// can produce, and the edge test covers a wall beside a corridor, a filler or the board's rim.

constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
const char* const kSetNames[4] = {"orange", "blue", "green", "yellow"};

TRgb TilePixel(int set, int code, int x, int y) {
  return Pic("tiles.png").At(25 * code + x, 25 * set + y);
}

std::vector<int> WallRowsAtColumn(int set, int code, int x) {
  std::vector<int> rows;
  for (int y = 0; y < 24; ++y)
    if (!TilePixel(set, code, x, y).Black()) rows.push_back(y);
  return rows;
}

std::vector<int> WallColumnsAtRow(int set, int code, int y) {
  std::vector<int> cols;
  for (int x = 0; x < 24; ++x)
    if (!TilePixel(set, code, x, y).Black()) cols.push_back(x);
  return cols;
}

TEST(WallPieces, JoinedEdgesCarryWall) {
  for (int set = 0; set < 4; ++set)
    for (int code = 0; code < 14; ++code) {
      const int mask = code + 1;
      SCOPED_TRACE(std::string(kSetNames[set]) + " piece " + std::to_string(code));
      EXPECT_EQ(!(mask & kUp), WallColumnsAtRow(set, code, 0).empty());
      EXPECT_EQ(!(mask & kDown), WallColumnsAtRow(set, code, 23).empty());
      EXPECT_EQ(!(mask & kLeft), WallRowsAtColumn(set, code, 0).empty());
      EXPECT_EQ(!(mask & kRight), WallRowsAtColumn(set, code, 23).empty());
    }
}

TEST(WallPieces, NoWallOnAnEdgeThatIsNotJoined) {
  for (int set = 0; set < 4; ++set)
    for (int code = 0; code < 14; ++code) {
      const int mask = code + 1;
      SCOPED_TRACE(std::string(kSetNames[set]) + " piece " + std::to_string(code));
      if (!(mask & kUp)) {
        EXPECT_TRUE(AllBlack(Pic("tiles.png"), 25 * code, 25 * set, 24, 1));
      }
      if (!(mask & kDown)) {
        EXPECT_TRUE(AllBlack(Pic("tiles.png"), 25 * code, 25 * set + 23, 24, 1));
      }
      if (!(mask & kLeft)) {
        EXPECT_TRUE(AllBlack(Pic("tiles.png"), 25 * code, 25 * set, 1, 24));
      }
      if (!(mask & kRight)) {
        EXPECT_TRUE(AllBlack(Pic("tiles.png"), 25 * code + 23, 25 * set, 1, 24));
      }
    }
}

TEST(WallPieces, HorizontalNeighboursMeet) {
  for (int set = 0; set < 4; ++set)
    for (int a = 0; a < 14; ++a)
      for (int b = 0; b < 14; ++b) {
        if (!((a + 1) & kRight) || !((b + 1) & kLeft)) continue;
        EXPECT_EQ(WallRowsAtColumn(set, a, 23), WallRowsAtColumn(set, b, 0))
            << kSetNames[set] << ": piece " << a << " left of piece " << b;
        // the same colours too, so the joint does not show
        for (int y = 0; y < 24; ++y)
          EXPECT_EQ(TilePixel(set, a, 23, y), TilePixel(set, b, 0, y))
              << kSetNames[set] << ": piece " << a << " left of " << b << " row " << y;
      }
}

TEST(WallPieces, VerticalNeighboursMeet) {
  for (int set = 0; set < 4; ++set)
    for (int a = 0; a < 14; ++a)
      for (int b = 0; b < 14; ++b) {
        if (!((a + 1) & kDown) || !((b + 1) & kUp)) continue;
        EXPECT_EQ(WallColumnsAtRow(set, a, 23), WallColumnsAtRow(set, b, 0))
            << kSetNames[set] << ": piece " << a << " above piece " << b;
        for (int x = 0; x < 24; ++x)
          EXPECT_EQ(TilePixel(set, a, x, 23), TilePixel(set, b, x, 0))
              << kSetNames[set] << ": piece " << a << " above " << b << " column " << x;
      }
}

TEST(WallPieces, EachSetIsItsOwnColour) {
  // The straight horizontal piece (code 11), in the middle of the pipe, per row: orange,
  // blue, green, yellow.
  const TRgb o = TilePixel(0, 11, 12, 10), bl = TilePixel(1, 11, 12, 10),
             g = TilePixel(2, 11, 12, 10), y = TilePixel(3, 11, 12, 10);
  EXPECT_GT(o.R, o.B + 80);
  EXPECT_GT(o.R, o.G + 40);
  EXPECT_GT(bl.B, bl.R + 80);
  EXPECT_GT(g.G, g.R + 80);
  EXPECT_GT(g.G, g.B + 60);
  EXPECT_GT(y.R, y.B + 80);
  EXPECT_GT(y.G, y.B + 80);
  EXPECT_GT(y.G, o.G + 30);
}

TEST(Tiles, SpacingRowAndColumnOfEveryCellAreBlack) {
  const TPicture& t = Pic("tiles.png");
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 16; ++col) {
      SCOPED_TRACE("cell " + std::to_string(col) + ", " + std::to_string(row));
      EXPECT_TRUE(AllBlack(t, 25 * col + 24, 25 * row, 1, 25));
      EXPECT_TRUE(AllBlack(t, 25 * col, 25 * row + 24, 25, 1));
    }
}

TEST(Tiles, FillerColumnIsBlackInEveryRow) {
  EXPECT_TRUE(AllBlack(Pic("tiles.png"), 375, 0, 25, 100));
}

TEST(Tiles, PillsAreRoundDotsOnBlackFloor) {
  const TPicture& t = Pic("tiles.png");
  EXPECT_TRUE(AllBlack(t, 350, 50, 25, 50));  // column 14, rows 3 and 4
  auto ink = [&](int y0) {
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) n += !t.At(350 + x, y0 + y).Black();
    return n;
  };
  const int pill = ink(0), power = ink(25);
  EXPECT_GT(pill, 8);
  EXPECT_LT(pill, 60);
  EXPECT_GT(power, 3 * pill);               // the power pill is the large one
  EXPECT_TRUE(AllBlack(t, 350, 0, 24, 6));  // the pill sits in the middle
  EXPECT_TRUE(AllBlack(t, 350, 18, 24, 6));
  EXPECT_TRUE(AllBlack(t, 350, 25, 24, 1));  // power pill's halo stays in its cell
  EXPECT_TRUE(AllBlack(t, 350, 25 + 23, 24, 1));
}

// -------------------------------------------------------------------------------------------------
// Counters: the box inside, the digits' background and the empty digit cell are one colour.

TEST(Counters, BoxInsideDigitBackgroundAndEmptyCellAreOneColour) {
  const TPicture& title = Pic("title_bar.png");
  const TPicture& digits = Pic("digits.png");
  const TRgb box = title.At(194, 28);
  EXPECT_LT(box.R + box.G + box.B, 150) << "the counter boxes are dark";
  for (int y = 28; y < 28 + 17; ++y)
    for (int x = 194; x < 194 + 12; ++x)
      ASSERT_EQ(title.At(x, y), box) << "empty cell at " << x << "," << y;
  // Every pixel a DrawCounter copy can land on: digit cells from y 27, 17 high, the
  // 12-wide empty cells.
  struct TBox {
    int X0, X1;
  };
  for (TBox b : {TBox{143, 155}, TBox{187, 239}, TBox{259, 291}})
    for (int y = 27; y < 27 + 17; ++y)
      for (int x = b.X0; x < b.X1; ++x)
        ASSERT_EQ(title.At(x, y), box) << "box inside at " << x << "," << y;
  // the digits' background: what most of every cell shows, and every cell's spare column
  for (int d = 0; d < 10; ++d) {
    std::map<std::array<uint8_t, 3>, int> count;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 9; ++x) {
        const TRgb c = digits.At(10 * d + x, y);
        ++count[{c.R, c.G, c.B}];
      }
    auto most = std::max_element(count.begin(), count.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ((TRgb{most->first[0], most->first[1], most->first[2]}), box) << "digit " << d;
    EXPECT_GE(most->second, 30) << "digit " << d;
    if (d < 9) {
      for (int y = 0; y < 17; ++y) EXPECT_EQ(digits.At(10 * d + 9, y), box) << d;
    }
  }
}

TEST(Counters, EveryDigitShowsBrightInk) {
  const TPicture& digits = Pic("digits.png");
  // Shapes of a fixed size: GCC 12 at -O3 warns of an unbounded memcmp when it compares
  // vectors in the set (-Wstringop-overread, a false alarm).
  std::set<std::array<uint8_t, 17 * 9>> shapes;
  for (int d = 0; d < 10; ++d) {
    int bright = 0;
    std::array<uint8_t, 17 * 9> shape{};
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 9; ++x) {
        const TRgb c = digits.At(10 * d + x, y);
        const bool ink = c.R > 180 && c.G > 110;
        bright += ink;
        shape[9 * y + x] = ink;
      }
    EXPECT_GT(bright, 12) << "digit " << d;
    shapes.insert(shape);
  }
  EXPECT_EQ(shapes.size(), 10u) << "ten different digits";
}

// -------------------------------------------------------------------------------------------------
// Lit buttons: pasted where the game pastes them, they change the title bar only inside the button.

struct TRect {
  int X, Y, W, H;
  bool Contains(int px, int py) const { return px >= X && px < X + W && py >= Y && py < Y + H; }
};

struct TLitCase {
  const char* What;
  const char* File;
  int SrcX;      // cell in the lit picture
  TRect Copy;    // where the game copies it in the title bar
  TRect Button;  // the drawn button inside that copy
};

void PrintTo(const TLitCase& c, std::ostream* os) { *os << c.What; }

class LitButton : public ::testing::TestWithParam<TLitCase> {};

TEST_P(LitButton, DiffersFromUnlitOnlyInsideTheButton) {
  const TLitCase& c = GetParam();
  const TPicture& unlit = Pic("title_bar.png");
  const TPicture& lit = Pic(c.File);
  TPicture pasted = unlit;
  // a copy that reaches beyond the picture is cut off: the close cell has only 32 columns
  for (int y = 0; y < c.Copy.H && y < lit.Height; ++y)
    for (int x = 0; x < c.Copy.W && c.SrcX + x < lit.Width; ++x)
      pasted.Put(c.Copy.X + x, c.Copy.Y + y, lit.At(c.SrcX + x, y));
  int changed = 0;
  for (int y = 0; y < unlit.Height; ++y)
    for (int x = 0; x < unlit.Width; ++x)
      if (pasted.At(x, y) != unlit.At(x, y)) {
        ++changed;
        EXPECT_TRUE(c.Button.Contains(x, y))
            << c.What << ": lighting changes (" << x << ", " << y << ")";
      }
  EXPECT_GT(changed, c.Button.W * c.Button.H / 4) << c.What << " must visibly light up";
}

TEST_P(LitButton, CopyRectangleLiesInsideTheDocumentedArea) {
  const TLitCase& c = GetParam();
  EXPECT_GE(c.Button.X, c.Copy.X);
  EXPECT_GE(c.Button.Y, c.Copy.Y);
  EXPECT_LE(c.Button.X + c.Button.W, c.Copy.X + c.Copy.W);
  EXPECT_LE(c.Button.Y + c.Button.H, c.Copy.Y + c.Copy.H);
}

INSTANTIATE_TEST_SUITE_P(
    TitleBar, LitButton,
    ::testing::Values(
        TLitCase{"options", "options_lit.png", 0, {348, 14, 74, 33}, {349, 15, 72, 31}},
        TLitCase{"hide", "buttons_lit.png", 0, {558, 2, 33, 33}, {560, 2, 26, 26}},
        TLitCase{"close", "buttons_lit.png", 34, {592, 2, 33, 33}, {592, 2, 25, 26}}),
    [](const auto& info) { return std::string(info.param.What); });

TEST(LitButtons, UnusedColumnsMatchTheUnlitBar) {
  // options_lit's 75th column and the gap between the two cells of buttons_lit are never copied;
  // they hold the unlit bar so the pictures are whole crops of a lit bar.
  const TPicture& unlit = Pic("title_bar.png");
  for (int y = 0; y < 33; ++y) {
    EXPECT_EQ(Pic("options_lit.png").At(74, y), unlit.At(422, 14 + y));
    EXPECT_EQ(Pic("buttons_lit.png").At(33, y), unlit.At(591, 2 + y));
  }
}

TEST(TitleBar, HotspotsLieOnTheirButtons) {
  // Hotspots are window coordinates: the title bar shows at (3, 3). Their centres must hit
  // the drawn button.
  const TRect hide{560, 2, 26, 26}, close{592, 2, 25, 26}, options{349, 15, 72, 31};
  EXPECT_TRUE(options.Contains(346 + 37 - 3, 15 + 16 - 3));
  EXPECT_TRUE(hide.Contains(565 + 10 - 3, 7 + 10 - 3));
  EXPECT_TRUE(close.Contains(595 + 10 - 3, 7 + 10 - 3));
}

// -------------------------------------------------------------------------------------------------
// Sprite sheets ORed or copied onto the black floor: black outside the figures and in the spacing.

TEST(Hero, BlackOutsideTheBallAndInTheSpacing) {
  const TPicture& h = Pic("hero.png");
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    if (k < 7) {
      EXPECT_TRUE(AllBlack(h, 22 * k + 20, 0, 2, 20));
    }
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (std::hypot(x + 0.5 - 10.0, y + 0.5 - 10.0) > 10.0) {
          EXPECT_TRUE(h.At(22 * k + x, y).Black()) << "(" << x << ", " << y << ")";
        }
  }
}

TEST(Hero, YellowBallWithFramesThatDiffer) {
  const TPicture& h = Pic("hero.png");
  for (int k = 0; k < 8; ++k) {
    int yellow = 0, ink = 0;
    long r = 0, g = 0, b = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const TRgb c = h.At(22 * k + x, y);
        if (c.Black()) continue;
        ++ink, r += c.R, g += c.G, b += c.B;
        yellow += c.R > 200 && c.G > 130 && c.B < 140;
      }
    EXPECT_GT(yellow, 45) << "frame " << k;
    EXPECT_GT(r / ink, 140) << "frame " << k;
    EXPECT_GT(g / ink, 85) << "frame " << k;
    EXPECT_LT(b / ink, 90) << "frame " << k;
  }
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) {
      int diff = 0;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) diff += h.At(22 * a + x, y) != h.At(22 * b + x, y);
      EXPECT_GT(diff, 10) << "frames " << a << " and " << b;
    }
}

TEST(Ghosts, BlackBackgroundAroundEveryCell) {
  const TPicture& g = Pic("ghosts.png");
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    if (k < 13) {
      EXPECT_TRUE(AllBlack(g, 15 * k + 14, 0, 1, 22));
    }
    EXPECT_TRUE(AllBlack(g, 15 * k, 0, 14, 1));   // above the dome
    EXPECT_TRUE(AllBlack(g, 15 * k, 21, 14, 1));  // the row that reaches into the cell below
    EXPECT_TRUE(AllBlack(g, 15 * k, 0, 2, 3));    // the dome's corners
    EXPECT_TRUE(AllBlack(g, 15 * k + 12, 0, 2, 3));
  }
  // eyes only: nothing but the eyes, in the upper half
  EXPECT_TRUE(AllBlack(g, 180, 14, 29, 8));
}

TEST(Ghosts, ColoursAndFramesAsTheGameUsesThem) {
  const TPicture& g = Pic("ghosts.png");
  // lower left of the body, below the eyes
  auto body = [&](int k) { return g.At(15 * k + 3, 15); };
  const TRgb red = body(0), green = body(2), yellow = body(4), blue = body(6), magenta = body(8),
             white = body(10);
  EXPECT_GT(red.R, red.G + 100);
  EXPECT_GT(green.G, green.R + 80);
  EXPECT_GT(yellow.R, yellow.B + 100);
  EXPECT_GT(yellow.G, yellow.B + 80);
  EXPECT_GT(blue.B, blue.R + 100);
  EXPECT_GT(magenta.R, magenta.G + 80);
  EXPECT_GT(magenta.B, magenta.G + 80);
  EXPECT_GT(std::min({white.R, white.G, white.B}), 150) << "frightened is pale";
  for (int k = 0; k < 14; k += 2) {
    int diff = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 14; ++x) diff += g.At(15 * k + x, y) != g.At(15 * k + 15 + x, y);
    EXPECT_GT(diff, 6) << "the two frames of pair " << k / 2 << " move";
  }
}

TEST(ScoreLabels, BlackAroundEveryLabel) {
  const TPicture& s = Pic("score_labels.png");
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE("label " + std::to_string((k + 1) * 100));
    if (k < 5) {
      EXPECT_TRUE(AllBlack(s, 37 * k + 36, 0, 1, 29));
    }
    EXPECT_TRUE(AllBlack(s, 37 * k, 0, 36, 2));
    EXPECT_TRUE(AllBlack(s, 37 * k, 27, 36, 2));
    EXPECT_TRUE(AllBlack(s, 37 * k, 0, 1, 29));
    EXPECT_TRUE(AllBlack(s, 37 * k + 35, 0, 1, 29));
    int bright = 0;
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 36; ++x) {
        const TRgb c = s.At(37 * k + x, y);
        bright += c.R > 220 && c.G > 150;
      }
    EXPECT_GT(bright, 80) << "bright and bold";
  }
}

TEST(Glow, BrightYellowCentreAtTheStudAndBlackEdges) {
  const TPicture& g = Pic("glow.png");
  EXPECT_TRUE(AllBlack(g, 0, 0, 44, 1));
  EXPECT_TRUE(AllBlack(g, 0, 42, 44, 1));
  EXPECT_TRUE(AllBlack(g, 0, 0, 1, 43));
  EXPECT_TRUE(AllBlack(g, 43, 0, 1, 43));
  for (int y = 0; y < 43; ++y)
    for (int x = 0; x < 44; ++x)
      if (std::hypot(x - 18.0, y - 18.0) >= 18.5) {
        EXPECT_TRUE(g.At(x, y).Black()) << x << "," << y;
      }
  const TRgb c = g.At(18, 18);
  EXPECT_GE(c.R, 240);
  EXPECT_GE(c.G, 200);
  EXPECT_LT(c.B, c.G);
  int best = 0, bx = 0, by = 0;
  for (int y = 0; y < 43; ++y)
    for (int x = 0; x < 44; ++x) {
      const TRgb p = g.At(x, y);
      const int v = p.R + p.G + p.B;
      if (v > best) best = v, bx = x, by = y;
    }
  EXPECT_LE(std::abs(bx - 18), 1);
  EXPECT_LE(std::abs(by - 18), 1);
}

// -------------------------------------------------------------------------------------------------
// Background and panel

TEST(Background, DarkPurpleThatTilesWithoutSeam) {
  const TPicture& b = Pic("background.png");
  long r = 0, g = 0, bl = 0;
  int maxc = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const TRgb c = b.At(x, y);
      r += c.R, g += c.G, bl += c.B;
      maxc = std::max({maxc, int(c.R), int(c.G), int(c.B)});
    }
  EXPECT_GT(bl, g * 2) << "purple";
  EXPECT_GT(r, g) << "purple";
  EXPECT_LT(maxc, 110) << "dark enough for white text";
  // Across the wrap the neighbours differ no more than neighbours inside the tile do.
  auto d = [](TRgb a, TRgb c) {
    return std::abs(a.R - c.R) + std::abs(a.G - c.G) + std::abs(a.B - c.B);
  };
  double inside = 0, wrap = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 63; ++x) inside += d(b.At(x, y), b.At(x + 1, y));
    wrap += d(b.At(63, y), b.At(0, y));
  }
  EXPECT_LE(wrap / 64.0, 2.0 * inside / (63.0 * 64.0) + 2.0);
  inside = wrap = 0;
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 63; ++y) inside += d(b.At(x, y), b.At(x, y + 1));
    wrap += d(b.At(x, 63), b.At(x, 0));
  }
  EXPECT_LE(wrap / 64.0, 2.0 * inside / (63.0 * 64.0) + 2.0);
}

// The panel is copied to (160, 98) over tiles that start at (0, 65): pixel (px, py) of the panel
// lies over background pixel ((px + 160) mod 64, (py + 33) mod 64).
TRgb PatternUnderPanel(int px, int py) {
  return Pic("background.png").At((px + 160) % 64, (py + 98 - 65) % 64);
}

TEST(MenuPanel, ContinuesTheBackgroundOutsideTheRing) {
  const TPicture& p = Pic("menu_panel.png");
  // ring centre and the radii between which ring, studs, lettering and their shadow lie
  const double cx = 148.0, cy = 142.0, inner = 95.0, outer = 150.0;
  int checked = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (r > inner && r < outer) continue;
      ++checked;
      ASSERT_EQ(p.At(x, y), PatternUnderPanel(x, y)) << "panel pixel (" << x << ", " << y << ")";
    }
  EXPECT_GT(checked, 300 * 300 / 2);
}

TEST(MenuPanel, CornersAndBorderShowThePatternSoNoSeam) {
  const TPicture& p = Pic("menu_panel.png");
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(p.At(i, 0), PatternUnderPanel(i, 0)) << "top " << i;
    EXPECT_EQ(p.At(i, 299), PatternUnderPanel(i, 299)) << "bottom " << i;
    EXPECT_EQ(p.At(0, i), PatternUnderPanel(0, i)) << "left " << i;
    EXPECT_EQ(p.At(299, i), PatternUnderPanel(299, i)) << "right " << i;
  }
}

TEST(MenuPanel, StudsSitOnTheRingUnderTheirHotspots) {
  const TPicture& p = Pic("menu_panel.png");
  struct TStud {
    int HX, HY;  // hotspot corner, window coordinates
  };
  const TStud studs[8] = {{198, 152}, {175, 198}, {173, 247}, {190, 293},
                          {394, 152}, {414, 198}, {416, 247}, {396, 293}};
  for (const TStud& s : studs) {
    // the glow goes to back-buffer (x - 5, y - 5); its pixel (18, 18) is the stud's centre
    const int px = s.HX - 5 + 18 - 160, py = s.HY - 5 + 18 - 98;
    const TRgb c = p.At(px, py);
    EXPECT_NE(c, PatternUnderPanel(px, py)) << "stud at panel (" << px << ", " << py << ")";
    EXPECT_GT(c.B, c.R) << "a blue stud at (" << px << ", " << py << ")";
    // round: its edge lies 11..16 px from the centre in all four directions
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      int n = 0;
      while (n < 20 && std::abs(int(p.At(px + dx * n, py + dy * n).B) - int(c.B)) < 200 &&
             p.At(px + dx * n, py + dy * n) != PatternUnderPanel(px + dx * n, py + dy * n))
        ++n;
      EXPECT_GE(n, 11) << "stud at panel (" << px << ", " << py << ") direction " << dx << ","
                       << dy;
    }
  }
}

TEST(MenuPanel, CalmWhereTheItemTextsAre) {
  // Left texts end 20 px left of the left studs' hotspot corners, right texts start 45 px
  // right of the right ones, 16 px high from y + 3. Where those strips cross the panel it is
  // the plain pattern, and for 6 px towards the ring nothing is brighter than the pattern
  // (only the ring's soft shadow).
  const TPicture& p = Pic("menu_panel.png");
  const int left[4][2] = {{198, 152}, {175, 198}, {173, 247}, {190, 293}};
  const int right[4][2] = {{394, 152}, {414, 198}, {416, 247}, {396, 293}};
  auto check = [&](int x, int y, bool exact, const char* side) {
    if (x < 0 || x >= 300) return;
    const TRgb c = p.At(x, y), bg = PatternUnderPanel(x, y);
    if (exact) {
      EXPECT_EQ(c, bg) << side << " text strip at (" << x << ", " << y << ")";
    } else {
      EXPECT_TRUE(c.R <= bg.R && c.G <= bg.G && c.B <= bg.B)
          << side << " margin at (" << x << ", " << y << ")";
    }
  };
  for (auto& h : left) {
    const int end = h[0] - 20 - 160;  // panel x where the text ends
    for (int y = h[1] + 3 - 98; y < h[1] + 3 + 20 - 98; ++y)
      for (int x = 0; x < end + 6; ++x) check(x, y, x < end, "left");
  }
  for (auto& h : right) {
    const int start = h[0] + 45 - 160;  // panel x where the text starts
    for (int y = h[1] + 3 - 98; y < h[1] + 3 + 20 - 98; ++y)
      for (int x = start - 6; x < 300; ++x) check(x, y, x >= start, "right");
  }
}

}  // namespace
