// The help text's markup, loading the lines and measuring their heights.
//
// A line is read left to right in two modes. In text mode every character but "|" (commas
// included) gathers into the pending text, and a "|" draws it and enters format mode. In
// format mode a "," ends a code and applies it, and a "|" goes back to text mode dropping
// whatever came after the section's last comma. So text after a line's last bar, and a
// code without its comma, never take effect.
#include "help/help_text.h"

#include <algorithm>
#include <optional>

#include "platform/core/system/resources.h"

namespace {

// The decimal argument of a code: the up to `width` characters after its letter. A code
// shorter than its argument takes what is there ("H15" is 15), characters beyond it are
// ignored ("H0200" is 20). Anything that is not a number (no digit at all, or a letter
// among the characters taken, as in "Hx5") makes the whole code ignored.
std::optional<int> Argument(std::string_view code, size_t width) {
  const std::string_view digits = code.substr(1, width);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Applies one code to the text state; returns the value of an H code that took effect
// (it counts for the line height), otherwise nothing. Letters are case-sensitive: "w" is
// the character width, "W" the weight. Unknown letters and empty codes are ignored, and so
// is a colour outside the six of the table.
std::optional<int> ApplyCode(std::string_view code, THelpFont& font) {
  if (code.empty()) return std::nullopt;
  switch (code[0]) {
    case 'H':
      if (auto v = Argument(code, 3)) {
        font.CharHeight = *v;
        return v;
      }
      break;
    case 'W':
      if (auto v = Argument(code, 3)) font.Weight = *v;
      break;
    case 'w':
      if (auto v = Argument(code, 3)) font.CharWidth = *v;
      break;
    case 'C':
      if (auto v = Argument(code, 1); v && *v >= 1 && *v <= kHelpColours) font.Colour = uint8_t(*v);
      break;
    case 'U': font.Underline = !font.Underline; break;
    case 'I': font.Italic = !font.Italic; break;
    default: break;
  }
  return std::nullopt;
}

// The grammar itself, shared by drawing (segments) and measuring (H values).
template <class OnSegment, class OnHeight>
void RunMarkup(std::string_view line, THelpFont& font, OnSegment&& onSegment, OnHeight&& onHeight) {
  bool formatMode = false;
  size_t start = 0;  // where the pending text or the current code began
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (!formatMode) {
      if (ch != '|') continue;
      if (i > start) onSegment(line.substr(start, i - start), static_cast<const THelpFont&>(font));
      formatMode = true;
      start = i + 1;
    } else if (ch == ',') {
      if (auto h = ApplyCode(line.substr(start, i - start), font)) onHeight(*h);
      start = i + 1;
    } else if (ch == '|') {
      formatMode = false;
      start = i + 1;
    }
  }
}

}  // namespace

void RunHelpMarkup(std::string_view line, THelpFont& font,
                   const std::function<void(std::string_view, const THelpFont&)>& drawSegment) {
  RunMarkup(
      line, font,
      [&](std::string_view text, const THelpFont& f) {
        if (drawSegment) drawSegment(text, f);
      },
      [](int) {});
}

uint8_t MeasureHelpLine(std::string_view text) {
  THelpFont scratch;
  int highest = 0;
  RunMarkup(
      text, scratch, [](std::string_view, const THelpFont&) {},
      [&](int h) { highest = std::max(highest, h); });
  // The height is 8 bits wide; a taller H still sets the character height when drawn.
  return uint8_t(std::min(highest, 255));
}

void LoadHelpTextFrom(const THelpStringSource& load) {
  HelpLineCount = 0;
  // Only the terminator ends the text (a missing number loads as an empty line); without
  // one the table's capacity does.
  for (unsigned id = 1; HelpLineCount < kHelpCapacity; ++id) {
    char buffer[120] = {};
    const int n = std::clamp(load(id, buffer, int(sizeof buffer)), 0, int(sizeof buffer) - 1);
    const std::string_view text(buffer, size_t(n));
    if (text == "|ENDE|") break;
    ++HelpLineCount;
    HelpLines[HelpLineCount].Text.Assign(text);
    HelpLines[HelpLineCount].Height = MeasureHelpLine(text);
  }
}

void LoadHelpText() { LoadHelpTextFrom(LoadStringA); }
