// The help text: its markup, loading the lines from the text resources, line heights.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "state/help_lines.h"

constexpr int kHelpColours = 6;  // the colour pairs a C code can choose

// The text state the codes of the markup change. One instance serves a whole page
// render and is carried from line to line; only the render resets it.
struct THelpFont {
  int CharHeight = 12;     // pixels (H)
  int CharWidth = 0;       // pixels, 0 = the face's natural width (w)
  int Weight = 100;        // 100 thin .. 900 heavy (W)
  bool Italic = false;     // I toggles
  bool Underline = false;  // U toggles
  bool StrikeOut = false;  // no code changes it
  uint8_t Colour = 2;      // 1..6, into HelpColours (C)
};

// Runs the markup over one line, changing font as its codes say. Every pending text that
// a bar ends is handed to drawSegment with the state of that moment (never an empty one,
// never the text after the line's last bar). Measuring and drawing both go through here.
// Called by DrawHelpLine for every line of a render.
void RunHelpMarkup(
    std::string_view line, THelpFont& font,
    const std::function<void(std::string_view text, const THelpFont& font)>& drawSegment);

// Called once by FormCreate: lines 1, 2, ... of the text resources up to "|ENDE|".
void LoadHelpText();
// Where the lines come from: LoadStringA's contract (copies text id, cut to size - 1
// characters and zero-terminated, returns the count; 0 when there is none).
using THelpStringSource = std::function<int(unsigned id, char* buffer, int size)>;
// LoadHelpText over any source; LoadHelpText passes LoadStringA.
void LoadHelpTextFrom(const THelpStringSource& load);

// The largest H value of the line's codes (every H code ended by its comma, in any format
// section), 0 when it has none, 255 at most. Used by LoadHelpText.
uint8_t MeasureHelpLine(std::string_view text);
