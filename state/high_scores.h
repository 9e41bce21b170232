// The top-ten table in memory.
#pragma once

#include <cstdint>

#include "platform/core/system/short_string.h"

constexpr int kHighScorePlaces = 10;

struct THighScoreEntry {
  TShortString<10> Name;  // Windows-1252
  uint32_t Score;
  uint8_t Mode;  // difficulty 1..4 at which the score was made
  bool Editing;  // the player is typing this entry's name
};

extern THighScoreEntry HighScores[kHighScorePlaces + 1];  // 1..10, best first
