// Checks the eleven pictures against what the game's raster copies rely on: sizes, grids, seams, black
// backgrounds for ORed sprites, the flat counter boxes, lit buttons in register, the panel's pattern.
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

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
    bool black() const { return r == 0 && g == 0 && b == 0; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;   // RGB, row by row
    Rgb at(int x, int y) const {
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    void put(int x, int y, Rgb c) {
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
};

Picture load(const std::string& name) {
    Picture pic;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(ASSETS_DIR) + "/" + name;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << img.message;
        return pic;
    }
    img.format = PNG_FORMAT_RGB;
    pic.w = static_cast<int>(img.width);
    pic.h = static_cast<int>(img.height);
    pic.px.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pic.px.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << img.message;
        pic = Picture{};
    }
    return pic;
}

// Each picture is decoded once for the whole run.
const Picture& pic(const std::string& name) {
    static std::map<std::string, Picture> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, load(name)).first;
    return it->second;
}

// Shorthand for "every pixel of this rectangle is black", with the first offender in the message.
::testing::AssertionResult AllBlack(const Picture& p, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (!p.at(x, y).black())
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.at(x, y);
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------------
// Sizes

struct SizeCase {
    const char* name;
    int w, h;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, DecodesToItsExactSize) {
    const SizeCase& c = GetParam();
    const Picture& p = pic(c.name);
    EXPECT_EQ(p.w, c.w) << c.name;
    EXPECT_EQ(p.h, c.h) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Eleven, PictureSize,
                         ::testing::Values(SizeCase{"title_bar.png", 640, 60}, SizeCase{"options_lit.png", 75, 33},
                                           SizeCase{"buttons_lit.png", 66, 33}, SizeCase{"hero.png", 175, 20},
                                           SizeCase{"digits.png", 99, 17}, SizeCase{"tiles.png", 400, 100},
                                           SizeCase{"ghosts.png", 209, 22}, SizeCase{"score_labels.png", 222, 29},
                                           SizeCase{"background.png", 64, 64}, SizeCase{"menu_panel.png", 300, 300},
                                           SizeCase{"glow.png", 44, 43}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

// ---------------------------------------------------------------------------------------------------
// Wall pieces. Tile code k joins the neighbours whose weights (up 1, down 2, left 4, right 8) add to k + 1.
// Checking all 14 x 14 pairs covers every pair of neighbouring wall cells the eight maps can produce, and
// the edge test covers a wall beside a corridor, a filler or the board's rim.

constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
const char* const kSetNames[4] = {"orange", "blue", "green", "yellow"};

Rgb tile_px(int set, int code, int x, int y) { return pic("tiles.png").at(25 * code + x, 25 * set + y); }

std::vector<int> wall_rows_at_column(int set, int code, int x) {
    std::vector<int> rows;
    for (int y = 0; y < 24; ++y)
        if (!tile_px(set, code, x, y).black()) rows.push_back(y);
    return rows;
}

std::vector<int> wall_columns_at_row(int set, int code, int y) {
    std::vector<int> cols;
    for (int x = 0; x < 24; ++x)
        if (!tile_px(set, code, x, y).black()) cols.push_back(x);
    return cols;
}

TEST(WallPieces, JoinedEdgesCarryWall) {
    for (int set = 0; set < 4; ++set)
        for (int code = 0; code < 14; ++code) {
            const int mask = code + 1;
            SCOPED_TRACE(std::string(kSetNames[set]) + " piece " + std::to_string(code));
            EXPECT_EQ(!(mask & kUp), wall_columns_at_row(set, code, 0).empty());
            EXPECT_EQ(!(mask & kDown), wall_columns_at_row(set, code, 23).empty());
            EXPECT_EQ(!(mask & kLeft), wall_rows_at_column(set, code, 0).empty());
            EXPECT_EQ(!(mask & kRight), wall_rows_at_column(set, code, 23).empty());
        }
}

TEST(WallPieces, NoWallOnAnEdgeThatIsNotJoined) {
    for (int set = 0; set < 4; ++set)
        for (int code = 0; code < 14; ++code) {
            const int mask = code + 1;
            SCOPED_TRACE(std::string(kSetNames[set]) + " piece " + std::to_string(code));
            if (!(mask & kUp)) {
                EXPECT_TRUE(AllBlack(pic("tiles.png"), 25 * code, 25 * set, 24, 1));
            }
            if (!(mask & kDown)) {
                EXPECT_TRUE(AllBlack(pic("tiles.png"), 25 * code, 25 * set + 23, 24, 1));
            }
            if (!(mask & kLeft)) {
                EXPECT_TRUE(AllBlack(pic("tiles.png"), 25 * code, 25 * set, 1, 24));
            }
            if (!(mask & kRight)) {
                EXPECT_TRUE(AllBlack(pic("tiles.png"), 25 * code + 23, 25 * set, 1, 24));
            }
        }
}

TEST(WallPieces, HorizontalNeighboursMeet) {
    for (int set = 0; set < 4; ++set)
        for (int a = 0; a < 14; ++a)
            for (int b = 0; b < 14; ++b) {
                if (!((a + 1) & kRight) || !((b + 1) & kLeft)) continue;
                EXPECT_EQ(wall_rows_at_column(set, a, 23), wall_rows_at_column(set, b, 0))
                    << kSetNames[set] << ": piece " << a << " left of piece " << b;
                // the same colours too, so the joint does not show
                for (int y = 0; y < 24; ++y)
                    EXPECT_EQ(tile_px(set, a, 23, y), tile_px(set, b, 0, y))
                        << kSetNames[set] << ": piece " << a << " left of " << b << " row " << y;
            }
}

TEST(WallPieces, VerticalNeighboursMeet) {
    for (int set = 0; set < 4; ++set)
        for (int a = 0; a < 14; ++a)
            for (int b = 0; b < 14; ++b) {
                if (!((a + 1) & kDown) || !((b + 1) & kUp)) continue;
                EXPECT_EQ(wall_columns_at_row(set, a, 23), wall_columns_at_row(set, b, 0))
                    << kSetNames[set] << ": piece " << a << " above piece " << b;
                for (int x = 0; x < 24; ++x)
                    EXPECT_EQ(tile_px(set, a, x, 23), tile_px(set, b, x, 0))
                        << kSetNames[set] << ": piece " << a << " above " << b << " column " << x;
            }
}

TEST(WallPieces, EachSetIsItsOwnColour) {
    // The straight horizontal piece (code 11), in the middle of the pipe, per row: orange, blue, green, yellow.
    const Rgb o = tile_px(0, 11, 12, 10), bl = tile_px(1, 11, 12, 10), g = tile_px(2, 11, 12, 10),
              y = tile_px(3, 11, 12, 10);
    EXPECT_GT(o.r, o.b + 80);
    EXPECT_GT(o.r, o.g + 40);
    EXPECT_GT(bl.b, bl.r + 80);
    EXPECT_GT(g.g, g.r + 80);
    EXPECT_GT(g.g, g.b + 60);
    EXPECT_GT(y.r, y.b + 80);
    EXPECT_GT(y.g, y.b + 80);
    EXPECT_GT(y.g, o.g + 30);
}

TEST(Tiles, SpacingRowAndColumnOfEveryCellAreBlack) {
    const Picture& t = pic("tiles.png");
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 16; ++col) {
            SCOPED_TRACE("cell " + std::to_string(col) + ", " + std::to_string(row));
            EXPECT_TRUE(AllBlack(t, 25 * col + 24, 25 * row, 1, 25));
            EXPECT_TRUE(AllBlack(t, 25 * col, 25 * row + 24, 25, 1));
        }
}

TEST(Tiles, FillerColumnIsBlackInEveryRow) { EXPECT_TRUE(AllBlack(pic("tiles.png"), 375, 0, 25, 100)); }

TEST(Tiles, PillsAreRoundDotsOnBlackFloor) {
    const Picture& t = pic("tiles.png");
    EXPECT_TRUE(AllBlack(t, 350, 50, 25, 50));                  // column 14, rows 3 and 4
    auto ink = [&](int y0) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) n += !t.at(350 + x, y0 + y).black();
        return n;
    };
    const int pill = ink(0), power = ink(25);
    EXPECT_GT(pill, 8);
    EXPECT_LT(pill, 60);
    EXPECT_GT(power, 3 * pill);                                  // the power pill is the large one
    EXPECT_TRUE(AllBlack(t, 350, 0, 24, 6));                      // the pill sits in the middle
    EXPECT_TRUE(AllBlack(t, 350, 18, 24, 6));
    EXPECT_TRUE(AllBlack(t, 350, 25, 24, 1));                     // power pill's halo stays in its cell
    EXPECT_TRUE(AllBlack(t, 350, 25 + 23, 24, 1));
}

// ---------------------------------------------------------------------------------------------------
// Counters: the box inside, the digits' background and the empty digit cell are one colour.

TEST(Counters, BoxInsideDigitBackgroundAndEmptyCellAreOneColour) {
    const Picture& title = pic("title_bar.png");
    const Picture& digits = pic("digits.png");
    const Rgb box = title.at(194, 28);
    EXPECT_LT(box.r + box.g + box.b, 150) << "the counter boxes are dark";
    for (int y = 28; y < 28 + 17; ++y)
        for (int x = 194; x < 194 + 12; ++x) ASSERT_EQ(title.at(x, y), box) << "empty cell at " << x << "," << y;
    // Every pixel a DrawCounter copy can land on: digit cells from y 27, 17 high, the 12-wide empty cells.
    struct Box {
        int x0, x1;
    };
    for (Box b : {Box{143, 155}, Box{187, 239}, Box{259, 291}})
        for (int y = 27; y < 27 + 17; ++y)
            for (int x = b.x0; x < b.x1; ++x) ASSERT_EQ(title.at(x, y), box) << "box inside at " << x << "," << y;
    // the digits' background: what most of every cell shows, and every cell's spare column
    for (int d = 0; d < 10; ++d) {
        std::map<std::array<uint8_t, 3>, int> count;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 9; ++x) {
                const Rgb c = digits.at(10 * d + x, y);
                ++count[{c.r, c.g, c.b}];
            }
        auto most = std::max_element(count.begin(), count.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ((Rgb{most->first[0], most->first[1], most->first[2]}), box) << "digit " << d;
        EXPECT_GE(most->second, 30) << "digit " << d;
        if (d < 9) {
            for (int y = 0; y < 17; ++y) EXPECT_EQ(digits.at(10 * d + 9, y), box) << d;
        }
    }
}

TEST(Counters, EveryDigitShowsBrightInk) {
    const Picture& digits = pic("digits.png");
    // Shapes of a fixed size: GCC 12 at -O3 warns of an unbounded memcmp when it compares
    // vectors in the set (-Wstringop-overread, a false alarm).
    std::set<std::array<uint8_t, 17 * 9>> shapes;
    for (int d = 0; d < 10; ++d) {
        int bright = 0;
        std::array<uint8_t, 17 * 9> shape{};
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 9; ++x) {
                const Rgb c = digits.at(10 * d + x, y);
                const bool ink = c.r > 180 && c.g > 110;
                bright += ink;
                shape[9 * y + x] = ink;
            }
        EXPECT_GT(bright, 12) << "digit " << d;
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 10u) << "ten different digits";
}

// ---------------------------------------------------------------------------------------------------
// Lit buttons: pasted where the game pastes them, they change the title bar only inside the button.

struct Rect {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct LitCase {
    const char* what;
    const char* file;
    int src_x;     // cell in the lit picture
    Rect copy;     // where the game copies it in the title bar
    Rect button;   // the drawn button inside that copy
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.what; }

class LitButton : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitButton, DiffersFromUnlitOnlyInsideTheButton) {
    const LitCase& c = GetParam();
    const Picture& unlit = pic("title_bar.png");
    const Picture& lit = pic(c.file);
    Picture pasted = unlit;
    // a copy that reaches beyond the picture is cut off: the close cell has only 32 columns
    for (int y = 0; y < c.copy.h && y < lit.h; ++y)
        for (int x = 0; x < c.copy.w && c.src_x + x < lit.w; ++x)
            pasted.put(c.copy.x + x, c.copy.y + y, lit.at(c.src_x + x, y));
    int changed = 0;
    for (int y = 0; y < unlit.h; ++y)
        for (int x = 0; x < unlit.w; ++x)
            if (pasted.at(x, y) != unlit.at(x, y)) {
                ++changed;
                EXPECT_TRUE(c.button.contains(x, y)) << c.what << ": lighting changes (" << x << ", " << y << ")";
            }
    EXPECT_GT(changed, c.button.w * c.button.h / 4) << c.what << " must visibly light up";
}

TEST_P(LitButton, CopyRectangleLiesInsideTheDocumentedArea) {
    const LitCase& c = GetParam();
    EXPECT_GE(c.button.x, c.copy.x);
    EXPECT_GE(c.button.y, c.copy.y);
    EXPECT_LE(c.button.x + c.button.w, c.copy.x + c.copy.w);
    EXPECT_LE(c.button.y + c.button.h, c.copy.y + c.copy.h);
}

INSTANTIATE_TEST_SUITE_P(
    TitleBar, LitButton,
    ::testing::Values(LitCase{"options", "options_lit.png", 0, {348, 14, 74, 33}, {349, 15, 72, 31}},
                      LitCase{"hide", "buttons_lit.png", 0, {558, 2, 33, 33}, {560, 2, 26, 26}},
                      LitCase{"close", "buttons_lit.png", 34, {592, 2, 33, 33}, {592, 2, 25, 26}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LitButtons, UnusedColumnsMatchTheUnlitBar) {
    // options_lit's 75th column and the gap between the two cells of buttons_lit are never copied;
    // they hold the unlit bar so the pictures are whole crops of a lit bar.
    const Picture& unlit = pic("title_bar.png");
    for (int y = 0; y < 33; ++y) {
        EXPECT_EQ(pic("options_lit.png").at(74, y), unlit.at(422, 14 + y));
        EXPECT_EQ(pic("buttons_lit.png").at(33, y), unlit.at(591, 2 + y));
    }
}

TEST(TitleBar, HotspotsLieOnTheirButtons) {
    // Hotspots are window coordinates: the title bar shows at (3, 3). Their centres must hit the drawn button.
    const Rect hide{560, 2, 26, 26}, close{592, 2, 25, 26}, options{349, 15, 72, 31};
    EXPECT_TRUE(options.contains(346 + 37 - 3, 15 + 16 - 3));
    EXPECT_TRUE(hide.contains(565 + 10 - 3, 7 + 10 - 3));
    EXPECT_TRUE(close.contains(595 + 10 - 3, 7 + 10 - 3));
}

// ---------------------------------------------------------------------------------------------------
// Sprite sheets ORed or copied onto the black floor: black outside the figures and in the spacing.

TEST(Hero, BlackOutsideTheBallAndInTheSpacing) {
    const Picture& h = pic("hero.png");
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        if (k < 7) {
            EXPECT_TRUE(AllBlack(h, 22 * k + 20, 0, 2, 20));
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (std::hypot(x + 0.5 - 10.0, y + 0.5 - 10.0) > 10.0) {
                    EXPECT_TRUE(h.at(22 * k + x, y).black()) << "(" << x << ", " << y << ")";
                }
    }
}

TEST(Hero, YellowBallWithFramesThatDiffer) {
    const Picture& h = pic("hero.png");
    for (int k = 0; k < 8; ++k) {
        int yellow = 0, ink = 0;
        long r = 0, g = 0, b = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const Rgb c = h.at(22 * k + x, y);
                if (c.black()) continue;
                ++ink, r += c.r, g += c.g, b += c.b;
                yellow += c.r > 200 && c.g > 130 && c.b < 140;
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
                for (int x = 0; x < 20; ++x) diff += h.at(22 * a + x, y) != h.at(22 * b + x, y);
            EXPECT_GT(diff, 10) << "frames " << a << " and " << b;
        }
}

TEST(Ghosts, BlackBackgroundAroundEveryCell) {
    const Picture& g = pic("ghosts.png");
    for (int k = 0; k < 14; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        if (k < 13) {
            EXPECT_TRUE(AllBlack(g, 15 * k + 14, 0, 1, 22));
        }
        EXPECT_TRUE(AllBlack(g, 15 * k, 0, 14, 1));       // above the dome
        EXPECT_TRUE(AllBlack(g, 15 * k, 21, 14, 1));      // the row that reaches into the cell below
        EXPECT_TRUE(AllBlack(g, 15 * k, 0, 2, 3));        // the dome's corners
        EXPECT_TRUE(AllBlack(g, 15 * k + 12, 0, 2, 3));
    }
    // eyes only: nothing but the eyes, in the upper half
    EXPECT_TRUE(AllBlack(g, 180, 14, 29, 8));
}

TEST(Ghosts, ColoursAndFramesAsTheGameUsesThem) {
    const Picture& g = pic("ghosts.png");
    auto body = [&](int k) { return g.at(15 * k + 3, 15); };   // lower left of the body, below the eyes
    const Rgb red = body(0), green = body(2), yellow = body(4), blue = body(6), magenta = body(8),
              white = body(10);
    EXPECT_GT(red.r, red.g + 100);
    EXPECT_GT(green.g, green.r + 80);
    EXPECT_GT(yellow.r, yellow.b + 100);
    EXPECT_GT(yellow.g, yellow.b + 80);
    EXPECT_GT(blue.b, blue.r + 100);
    EXPECT_GT(magenta.r, magenta.g + 80);
    EXPECT_GT(magenta.b, magenta.g + 80);
    EXPECT_GT(std::min({white.r, white.g, white.b}), 150) << "frightened is pale";
    for (int k = 0; k < 14; k += 2) {
        int diff = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 14; ++x) diff += g.at(15 * k + x, y) != g.at(15 * k + 15 + x, y);
        EXPECT_GT(diff, 6) << "the two frames of pair " << k / 2 << " move";
    }
}

TEST(ScoreLabels, BlackAroundEveryLabel) {
    const Picture& s = pic("score_labels.png");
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
                const Rgb c = s.at(37 * k + x, y);
                bright += c.r > 220 && c.g > 150;
            }
        EXPECT_GT(bright, 80) << "bright and bold";
    }
}

TEST(Glow, BrightYellowCentreAtTheStudAndBlackEdges) {
    const Picture& g = pic("glow.png");
    EXPECT_TRUE(AllBlack(g, 0, 0, 44, 1));
    EXPECT_TRUE(AllBlack(g, 0, 42, 44, 1));
    EXPECT_TRUE(AllBlack(g, 0, 0, 1, 43));
    EXPECT_TRUE(AllBlack(g, 43, 0, 1, 43));
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 44; ++x)
            if (std::hypot(x - 18.0, y - 18.0) >= 18.5) {
                EXPECT_TRUE(g.at(x, y).black()) << x << "," << y;
            }
    const Rgb c = g.at(18, 18);
    EXPECT_GE(c.r, 240);
    EXPECT_GE(c.g, 200);
    EXPECT_LT(c.b, c.g);
    int best = 0, bx = 0, by = 0;
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 44; ++x) {
            const Rgb p = g.at(x, y);
            const int v = p.r + p.g + p.b;
            if (v > best) best = v, bx = x, by = y;
        }
    EXPECT_LE(std::abs(bx - 18), 1);
    EXPECT_LE(std::abs(by - 18), 1);
}

// ---------------------------------------------------------------------------------------------------
// Background and panel

TEST(Background, DarkPurpleThatTilesWithoutSeam) {
    const Picture& b = pic("background.png");
    long r = 0, g = 0, bl = 0;
    int maxc = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgb c = b.at(x, y);
            r += c.r, g += c.g, bl += c.b;
            maxc = std::max({maxc, int(c.r), int(c.g), int(c.b)});
        }
    EXPECT_GT(bl, g * 2) << "purple";
    EXPECT_GT(r, g) << "purple";
    EXPECT_LT(maxc, 110) << "dark enough for white text";
    // Across the wrap the neighbours differ no more than neighbours inside the tile do.
    auto d = [](Rgb a, Rgb c) { return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b); };
    double inside = 0, wrap = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 63; ++x) inside += d(b.at(x, y), b.at(x + 1, y));
        wrap += d(b.at(63, y), b.at(0, y));
    }
    EXPECT_LE(wrap / 64.0, 2.0 * inside / (63.0 * 64.0) + 2.0);
    inside = wrap = 0;
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 63; ++y) inside += d(b.at(x, y), b.at(x, y + 1));
        wrap += d(b.at(x, 63), b.at(x, 0));
    }
    EXPECT_LE(wrap / 64.0, 2.0 * inside / (63.0 * 64.0) + 2.0);
}

// The panel is copied to (160, 98) over tiles that start at (0, 65): pixel (px, py) of the panel lies over
// background pixel ((px + 160) mod 64, (py + 33) mod 64).
Rgb pattern_under_panel(int px, int py) { return pic("background.png").at((px + 160) % 64, (py + 98 - 65) % 64); }

TEST(MenuPanel, ContinuesTheBackgroundOutsideTheRing) {
    const Picture& p = pic("menu_panel.png");
    // ring centre and the radii between which ring, studs, lettering and their shadow lie
    const double cx = 148.0, cy = 142.0, inner = 95.0, outer = 150.0;
    int checked = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (r > inner && r < outer) continue;
            ++checked;
            ASSERT_EQ(p.at(x, y), pattern_under_panel(x, y)) << "panel pixel (" << x << ", " << y << ")";
        }
    EXPECT_GT(checked, 300 * 300 / 2);
}

TEST(MenuPanel, CornersAndBorderShowThePatternSoNoSeam) {
    const Picture& p = pic("menu_panel.png");
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(p.at(i, 0), pattern_under_panel(i, 0)) << "top " << i;
        EXPECT_EQ(p.at(i, 299), pattern_under_panel(i, 299)) << "bottom " << i;
        EXPECT_EQ(p.at(0, i), pattern_under_panel(0, i)) << "left " << i;
        EXPECT_EQ(p.at(299, i), pattern_under_panel(299, i)) << "right " << i;
    }
}

TEST(MenuPanel, StudsSitOnTheRingUnderTheirHotspots) {
    const Picture& p = pic("menu_panel.png");
    struct Stud {
        int hx, hy;   // hotspot corner, window coordinates
    };
    const Stud studs[8] = {{198, 152}, {175, 198}, {173, 247}, {190, 293},
                           {394, 152}, {414, 198}, {416, 247}, {396, 293}};
    for (const Stud& s : studs) {
        // the glow goes to back-buffer (x - 5, y - 5); its pixel (18, 18) is the stud's centre
        const int px = s.hx - 5 + 18 - 160, py = s.hy - 5 + 18 - 98;
        const Rgb c = p.at(px, py);
        EXPECT_NE(c, pattern_under_panel(px, py)) << "stud at panel (" << px << ", " << py << ")";
        EXPECT_GT(c.b, c.r) << "a blue stud at (" << px << ", " << py << ")";
        // round: its edge lies 11..16 px from the centre in all four directions
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            int n = 0;
            while (n < 20 && std::abs(int(p.at(px + dx * n, py + dy * n).b) - int(c.b)) < 200 &&
                   p.at(px + dx * n, py + dy * n) != pattern_under_panel(px + dx * n, py + dy * n))
                ++n;
            EXPECT_GE(n, 11) << "stud at panel (" << px << ", " << py << ") direction " << dx << "," << dy;
        }
    }
}

TEST(MenuPanel, CalmWhereTheItemTextsAre) {
    // Left texts end 20 px left of the left studs' hotspot corners, right texts start 45 px right of the
    // right ones, 16 px high from y + 3. Where those strips cross the panel it is the plain pattern, and
    // for 6 px towards the ring nothing is brighter than the pattern (only the ring's soft shadow).
    const Picture& p = pic("menu_panel.png");
    const int left[4][2] = {{198, 152}, {175, 198}, {173, 247}, {190, 293}};
    const int right[4][2] = {{394, 152}, {414, 198}, {416, 247}, {396, 293}};
    auto check = [&](int x, int y, bool exact, const char* side) {
        if (x < 0 || x >= 300) return;
        const Rgb c = p.at(x, y), bg = pattern_under_panel(x, y);
        if (exact) {
            EXPECT_EQ(c, bg) << side << " text strip at (" << x << ", " << y << ")";
        } else {
            EXPECT_TRUE(c.r <= bg.r && c.g <= bg.g && c.b <= bg.b) << side << " margin at (" << x << ", " << y << ")";
        }
    };
    for (auto& h : left) {
        const int end = h[0] - 20 - 160;      // panel x where the text ends
        for (int y = h[1] + 3 - 98; y < h[1] + 3 + 20 - 98; ++y)
            for (int x = 0; x < end + 6; ++x) check(x, y, x < end, "left");
    }
    for (auto& h : right) {
        const int start = h[0] + 45 - 160;    // panel x where the text starts
        for (int y = h[1] + 3 - 98; y < h[1] + 3 + 20 - 98; ++y)
            for (int x = start - 6; x < 300; ++x) check(x, y, x >= start, "right");
    }
}

}  // namespace
