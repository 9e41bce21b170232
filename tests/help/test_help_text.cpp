// The help text's markup, the line heights and loading the lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "help/help_text.h"
#include "shell/program_reset.h"
#include "state/game_state.h"

namespace {

// One drawn segment with the text state it was drawn in.
struct TSeg {
  std::string Text;
  int Height = 12, Width = 0, Weight = 100;
  int Colour = 2;
  bool Underline = false, Italic = false;
  bool operator==(const TSeg&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TSeg& s) {
  return o << "{\"" << s.Text << "\" H" << s.Height << " w" << s.Width << " W" << s.Weight << " C"
           << s.Colour << (s.Underline ? " U" : "") << (s.Italic ? " I" : "") << "}";
}

std::vector<TSeg> Segments(const std::string& line) {
  THelpFont font;
  std::vector<TSeg> out;
  RunHelpMarkup(line, font, [&](std::string_view t, const THelpFont& f) {
    out.push_back(
        {std::string(t), f.CharHeight, f.CharWidth, f.Weight, f.Colour, f.Underline, f.Italic});
  });
  return out;
}

struct TMarkupCase {
  const char* Line;
  std::vector<TSeg> Drawn;
};

TEST(HelpMarkup, SegmentsAndTheStateTheyAreDrawnIn) {
  const TMarkupCase cases[] = {
      {"|H015,W800,C6,|>EINSTELLUNGEN<|C2,| anklicken.|",
       {{">EINSTELLUNGEN<", 15, 0, 800, 6}, {" anklicken.", 15, 0, 800, 2}}},
      // A trailing code without its comma is dropped.
      {"|H020,W800|", {}},
      {"|C4,|a|C5|b|", {{"a", 12, 0, 100, 4}, {"b", 12, 0, 100, 4}}},
      // A format section followed by a single space: nothing after the last bar shows.
      {"|H015,C2,W800,| ", {}},
      {"|H020,C3,|seen|not seen", {{"seen", 20, 0, 100, 3}}},
      // Commas are only special inside format sections; text before the first bar counts.
      {"|H020,|1, 2, 3|", {{"1, 2, 3", 20}}},
      {",a,|,,H018,,|x|", {{",a,"}, {"x", 18}}},
      {"plain|", {{"plain"}}},
      // Underline and italic toggle; anything after their letter is ignored.
      {"|U,|a|U,|b|Ufoo,I,|c|",
       {{"a", 12, 0, 100, 2, true}, {"b"}, {"c", 12, 0, 100, 2, true, true}}},
      {"|w010,W600,|a|", {{"a", 12, 10, 600}}},
      // Arguments: short codes take what is there, longer ones the first digits.
      {"|H15,|a|H0200,|b|W1,|c|C45,|d|",
       {{"a", 15}, {"b", 20}, {"c", 20, 0, 1}, {"d", 20, 0, 1, 4}}},
      // Not a number, an empty argument, a colour outside 1..6, unknown or lower-case
      // letters, empty codes: each code is ignored on its own.
      {"|Hx5,H1x,H,Wabc,w9z,C,Cx,C0,C7,C9,h030,X12,,|a|", {{"a"}}},
      // Empty sections and empty segments draw nothing.
      {"||||a|", {{"a"}}},
      {"", {}},
  };
  for (const TMarkupCase& c : cases) EXPECT_EQ(Segments(c.Line), c.Drawn) << c.Line;
}

TEST(HelpMarkup, TheStateIsCarriedFromLineToLine) {
  THelpFont font;
  RunHelpMarkup("|H030,W600,C4,U,|a|", font, nullptr);
  std::vector<TSeg> next;
  RunHelpMarkup("b|", font, [&](std::string_view t, const THelpFont& f) {
    next.push_back(
        {std::string(t), f.CharHeight, f.CharWidth, f.Weight, f.Colour, f.Underline, f.Italic});
  });
  EXPECT_EQ(next, (std::vector<TSeg>{{"b", 30, 0, 600, 4, true}}));
}

TEST(HelpMarkup, LineHeightIsTheLargestHCodeOfAnySection) {
  const struct {
    const char* Line;
    int Height;
  } cases[] = {
      {"|H020,W800|", 20},
      {"|H015,C2,W800,| ", 15},
      {"|H015,C2,W800,|Schön, daß Du Dich für |C4,U,H020,|mr. Wuzzel|C2,U,H015,| entschieden hast "
       "!|",
       20},
      {"|H015,|a|H030,|b|", 30},  // first code of a later section, right after a text
      {"|H015,|a|H030|", 15},     // no comma: not applied
      {"|H040,H010,|", 40},
      {"H030,|a|", 0},  // in text mode it is only text
      {"|H050,|", 50},
      {"|H15,|", 15},
      {"|H0200,|", 20},
      {"|Hx5,H1x,|", 0},
      {"|H255,|", 255},
      {"|H300,|", 255},  // clamped to the 8-bit height
      {"|H999,H020,|", 255},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureHelpLine(c.Line), c.Height) << c.Line;
}

// A text source with LoadStringA's contract over a table of lines.
struct TFakeStrings {
  std::map<unsigned, std::string> Lines;
  std::string Otherwise;  // for every number not in Lines
  unsigned HighestAsked = 0;
  int SizeOffered = 0;
  int operator()(unsigned id, char* buffer, int size) {
    HighestAsked = std::max(HighestAsked, id);
    SizeOffered = size;
    auto it = Lines.find(id);
    const std::string& s = it != Lines.end() ? it->second : Otherwise;
    const int n = std::min(int(s.size()), size - 1);
    s.copy(buffer, size_t(n));
    buffer[n] = 0;
    return n;
  }
};

TEST(HelpLoading, StopsAtTheTerminatorAndGoesOnOverGaps) {
  ResetProgramState();
  TFakeStrings src;
  src.Lines = {{1, "|H020,C3,|eins|"}, {3, "|H015,|drei|"}, {4, "|ENDE|"}, {5, "|H035,|"}};
  src.Otherwise = "";
  LoadHelpTextFrom(std::ref(src));
  EXPECT_EQ(HelpLineCount, 3);
  EXPECT_EQ(HelpLines[1].Text.View(), "|H020,C3,|eins|");
  EXPECT_EQ(HelpLines[1].Height, 20);
  EXPECT_EQ(HelpLines[2].Text.View(), "");  // a missing number is an empty line
  EXPECT_EQ(HelpLines[2].Height, 0);
  EXPECT_EQ(HelpLines[3].Height, 15);
  EXPECT_EQ(HelpLines[4].Text.View(), "");  // neither the terminator nor what follows it
  EXPECT_EQ(src.HighestAsked, 4u);
  EXPECT_EQ(src.SizeOffered, 120);
}

TEST(HelpLoading, WithoutTerminatorStopsAtTheCapacity) {
  ResetProgramState();
  TFakeStrings src;
  src.Otherwise = "|H015,|x|";
  LoadHelpTextFrom(std::ref(src));
  EXPECT_EQ(HelpLineCount, kHelpCapacity);
  EXPECT_EQ(HelpLines[kHelpCapacity].Text.View(), "|H015,|x|");
  EXPECT_EQ(HelpLines[0].Text.View(), "");  // the spare element stays untouched
  EXPECT_LE(src.HighestAsked, unsigned(kHelpCapacity + 1));
}

TEST(HelpLoading, LongLinesArriveCutTo119Characters) {
  ResetProgramState();
  TFakeStrings src;
  const std::string longLine = "|H025,|" + std::string(150, 'x') + "|";
  src.Lines = {{1, longLine}, {2, "|ENDE|"}};
  LoadHelpTextFrom(std::ref(src));
  ASSERT_EQ(HelpLineCount, 1);
  EXPECT_EQ(HelpLines[1].Text.View(), longLine.substr(0, 119));
  EXPECT_EQ(HelpLines[1].Height, 25);
}

TEST(HelpLoading, TheBuiltInText) {
  ResetProgramState();
  LoadHelpText();
  ASSERT_EQ(HelpLineCount, 72);
  EXPECT_TRUE(HelpLines[72].Text.View().starts_with("|H020,W800,C5,|"))
      << HelpLines[72].Text.View();
  EXPECT_EQ(HelpLines[73].Text.View(), "");  // the terminator is not stored
  // Line heights: everything not listed is 15.
  std::map<int, int> heights = {{1, 30}, {3, 50}, {66, 50}, {61, 25}, {62, 25}};
  for (int l : {13, 21, 28, 40, 57, 60, 64, 68}) heights[l] = 35;
  for (int l : {2, 4, 5, 6, 14, 15, 22, 23, 30, 42, 63, 67, 69, 70, 71, 72}) heights[l] = 20;
  for (int l : {29, 41, 58, 59}) heights[l] = 18;
  int total = 0;
  for (int l = 1; l <= 72; ++l) {
    const int want = heights.count(l) ? heights[l] : 15;
    EXPECT_EQ(HelpLines[l].Height, want) << "line " << l << ": " << HelpLines[l].Text.View();
    total += HelpLines[l].Height;
  }
  EXPECT_EQ(total, 1437);
  // "Was brauche ich ?" names the system this build runs on, and no line keeps a mark of
  // the build's filling in.
#ifdef _WIN32
  const std::string_view system = "Windows";
#else
  const std::string_view system = "Linux";
#endif
  EXPECT_EQ(HelpLines[16].Text.View(),
            "|H015,W800,C2,|* einen PC mit " + std::string(system) +
                " und einer grafischen Oberfl\xE4" "che|");
  for (int l = 1; l <= 72; ++l)
    EXPECT_EQ(HelpLines[l].Text.View().find('@'), std::string_view::npos) << "line " << l;
  ResetProgramState();
}

}  // namespace
