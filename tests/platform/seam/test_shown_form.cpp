// What a window shows: only what differs from it goes out, in a few bands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/seam/shown_form.h"

namespace {

// Paints changes on a blank form, runs ChangedParts against an equally blank copy of what is
// shown, and compares the rectangles it reports. The same call must also bring that copy up to
// date inside the rectangle looked at. A second call with the same input therefore has to report
// nothing.
TEST(ChangedParts, OnlyWhatDiffersFromWhatIsShownInAFewBands) {
  TSurface shown(100, 100);
  struct Change {
    int x, y, w, h;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    TRect r;
    // Compared by index, so the order counts: top to bottom. A joined band is the box round its
    // changes: columns 10 to 31 and rows 20 to 29 give {10, 20, 22, 10}. With ten far bands the
    // eighth part runs from row 70 to row 90 and out to column 5, hence 6 wide and 21 high.
    std::vector<TRect> parts;
  } cases[] = {
      {"nothing", {}, {0, 0, 100, 100}, {}},
      {"one pixel", {{40, 30, 1, 1}}, {0, 0, 100, 100}, {{40, 30, 1, 1}}},
      {"a block", {{10, 20, 5, 3}}, {0, 0, 100, 100}, {{10, 20, 5, 3}}},
      {"eight unchanged rows between: one band as wide as both",
       {{10, 20, 2, 1}, {30, 29, 2, 1}},
       {0, 0, 100, 100},
       {{10, 20, 22, 10}}},
      {"nine unchanged rows between: two bands",
       {{10, 20, 2, 1}, {30, 30, 2, 1}},
       {0, 0, 100, 100},
       {{10, 20, 2, 1}, {30, 30, 2, 1}}},
      {"outside the rectangle: not looked at",
       {{10, 20, 2, 1}, {70, 70, 2, 2}},
       {0, 0, 50, 50},
       {{10, 20, 2, 1}}},
      {"ten far bands: eight parts, the last takes the rest",
       {{0, 0, 1, 1},
        {0, 10, 1, 1},
        {0, 20, 1, 1},
        {0, 30, 1, 1},
        {0, 40, 1, 1},
        {0, 50, 1, 1},
        {0, 60, 1, 1},
        {0, 70, 1, 1},
        {5, 80, 1, 1},
        {0, 90, 1, 1}},
       {0, 0, 100, 100},
       {{0, 0, 1, 1},
        {0, 10, 1, 1},
        {0, 20, 1, 1},
        {0, 30, 1, 1},
        {0, 40, 1, 1},
        {0, 50, 1, 1},
        {0, 60, 1, 1},
        {0, 70, 6, 21}}},
  };
  for (const Case& c : cases) {
    TSurface form(100, 100), seen(100, 100);
    for (const Change& ch : c.changes)
      for (int y = ch.y; y < ch.y + ch.h; ++y)
        for (int x = ch.x; x < ch.x + ch.w; ++x) form.Row(y)[x] = 0x123456;
    std::vector<TRect> parts;
    ChangedParts(form, seen, c.r, parts);
    // Stops here on a wrong count, since the loop below indexes the expected parts by the number
    // found.
    ASSERT_EQ(parts.size(), c.parts.size()) << c.what;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].X, c.parts[i].X) << c.what << ", part " << i;
      EXPECT_EQ(parts[i].Y, c.parts[i].Y) << c.what << ", part " << i;
      EXPECT_EQ(parts[i].W, c.parts[i].W) << c.what << ", part " << i;
      EXPECT_EQ(parts[i].H, c.parts[i].H) << c.what << ", part " << i;
    }
    // What is shown took on the changes inside the rectangle, and only those.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        bool inside = x >= c.r.X && x < c.r.X + c.r.W && y >= c.r.Y && y < c.r.Y + c.r.H;
        ASSERT_EQ(seen.Pixel(x, y), inside ? form.Pixel(x, y) : 0u)
            << c.what << " at " << x << "," << y;
      }
    // Emptied so that whatever it holds afterwards comes from the second call alone.
    parts.clear();
    ChangedParts(form, seen, c.r, parts);
    EXPECT_TRUE(parts.empty()) << c.what << ": the same again";
  }
}

}  // namespace
