// The help text's lines as loaded, with their heights.
#pragma once

#include <cstdint>

#include "platform/core/system/short_string.h"

struct THelpLine {
  TShortString<120> Text;  // the line's markup, Windows-1252
  uint8_t Height;          // baseline to the next line's baseline, pixels
};

constexpr int kHelpCapacity = 200;
extern THelpLine HelpLines[kHelpCapacity + 1];  // 1..200
extern uint16_t HelpLineCount;                  // lines 1..HelpLineCount are loaded
