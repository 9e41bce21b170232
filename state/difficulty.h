// What each difficulty means, in one table: every rule that differs by difficulty reads
// its row here, never the difficulty's number.
//
// Game.Difficulty keeps the number, 1..4, which the high-score file stores as an entry's
// mode. Row 0 is empty (no name, no power time, nothing scored) like the game's other
// 1-based tables; no difficulty 0 is ever chosen.
#pragma once

#include <cstdint>

#include "state/game_state.h"

struct TDifficulty {
  const char* Name;        // the settings page's and the high-score table's text (Windows-1252)
  uint16_t PowerTime;      // milliseconds power mode lasts after a power pill
  uint8_t SpeedBonus;      // the hero's share of the speed outside power mode; one more in it
  bool TimeCounts;         // the round's time counts down once a second
  bool GhostsHunt;         // an arriving ghost mostly hunts the hero and never wanders
  uint8_t PillValue;       // points for a pill
  uint8_t PowerPillValue;  // points for a power pill
};

constexpr int kDifficulties = 4;
// The difficulty of a fresh start, "leicht"; the settings page changes it for the run.
constexpr uint8_t kStartDifficulty = 2;

// clang-format off
inline constexpr TDifficulty Difficulties[kDifficulties + 1] = {
    // Name       power ms  bonus  counts  hunt   pill  power pill
    {"",                 0,     0, false,  false,    0,   0},
    {"Training",     20000,     2, false,  false,    1,   5},
    {"leicht",       15000,     2, false,  false,    2,  10},
    {"schwer",       12000,     1, true,   false,    3,  15},
    {"extrem",       10000,     1, true,   true,     4,  20},
};
// clang-format on

// A number that names a row of the table (a high-score file may hold any byte).
constexpr bool IsDifficulty(int d) { return d >= 1 && d <= kDifficulties; }

// The row of the difficulty being played. Read afresh by every rule, so a difficulty
// chosen while a game is paused applies as soon as it resumes.
inline const TDifficulty& CurrentDifficulty() { return Difficulties[Game.Difficulty]; }
