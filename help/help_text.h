// The help text: its markup, loading the lines from the text resources, line heights.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/short_string.h"

struct THelpLine {
  TShortString<120> Text;  // the line's markup, Windows-1252
  uint8_t Height;          // baseline to the next line's baseline, pixels
};

struct THelpFont {
  int CharHeight = 12;
  int CharWidth = 0;
  int Weight = 100;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint8_t Colour = 2;  // 1..6, into HelpColours
};

constexpr int kHelpCapacity = 200;
extern THelpLine HelpLines[kHelpCapacity + 1];  // 1..200
extern uint16_t HelpLineCount;

// Runs the markup over one line: codes change font; each pending text that a bar ends is
// handed to drawSegment (never an empty one; never the text after the last bar).
void RunHelpMarkup(std::string_view line, THelpFont& font,
                   const std::function<void(std::string_view text, const THelpFont& font)>& drawSegment);
// Called once by FormCreate.
void LoadHelpText();
// The largest H value of the line's codes, 0 when it has none.
uint8_t MeasureHelpLine(std::string_view text);
