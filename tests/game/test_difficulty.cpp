// The difficulty table: what each of the four difficulties means, row by row, and the
// names the settings page shows for them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "presentation/menu_panel.h"
#include "state/difficulty.h"

TEST(Difficulties, EachRowHoldsWhatItsDifficultyMeans) {
  const struct {
    const char* Name;
    uint16_t PowerTime;
    long BlinkAfter;  // the last third of power mode, where frightened ghosts blink
    uint8_t SpeedBonus;
    bool TimeCounts, GhostsHunt;
    uint8_t Pill, PowerPill;
  } rows[kDifficulties + 1] = {
      {"", 0, 0, 0, false, false, 0, 0},
      {"Training", 20000, 13333, 2, false, false, 1, 5},
      {"leicht", 15000, 10000, 2, false, false, 2, 10},
      {"schwer", 12000, 8000, 1, true, false, 3, 15},
      {"extrem", 10000, 6667, 1, true, true, 4, 20},
  };
  for (int d = 0; d <= kDifficulties; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const TDifficulty& row = Difficulties[d];
    EXPECT_STREQ(row.Name, rows[d].Name);
    EXPECT_EQ(row.PowerTime, rows[d].PowerTime);
    EXPECT_EQ(std::lround(row.PowerTime / 1.5), rows[d].BlinkAfter);
    EXPECT_EQ(row.SpeedBonus, rows[d].SpeedBonus);
    EXPECT_EQ(row.TimeCounts, rows[d].TimeCounts);
    EXPECT_EQ(row.GhostsHunt, rows[d].GhostsHunt);
    EXPECT_EQ(row.PillValue, rows[d].Pill);
    EXPECT_EQ(row.PowerPillValue, rows[d].PowerPill);
    EXPECT_EQ(IsDifficulty(d), d != 0);
    // The settings page names them on its first four studs, in the same bytes.
    if (d != 0) {
      EXPECT_STREQ(MenuLabels[mpSettings][d], rows[d].Name);
    }
  }
  EXPECT_FALSE(IsDifficulty(kDifficulties + 1));
  EXPECT_FALSE(IsDifficulty(255));
  EXPECT_STREQ(Difficulties[kStartDifficulty].Name, "leicht");
}
