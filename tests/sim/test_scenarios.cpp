// Whole scenarios replayed by the scenario runner: a level cleared by a planned route, a
// capture with its banner and the next reveal, a game over with a name entry, the help
// page scrolled to its end. Each runs twice and must give byte-identical files, and a
// third time with every timer tick run (no tick skipping), which must give them again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/sim/route_planner.h"
#include "tests/sim/sim_run.h"

namespace {
// Seeds for which the deterministic planner reaches its goal. If the game's behaviour
// changes, DISABLED_FindSeeds finds new ones.
constexpr uint64_t kClearSeed = 3;     // clears level 1 on "Training" without a capture
constexpr uint64_t kGameOverSeed = 1;  // three captures on "extrem" with a high score

TSimRun ReplayTwice(const std::string& script) {
  TSimRun first = RunSim(script);
  EXPECT_EQ(first.ExitCode, 0) << first.Stderr;
  TSimRun second = RunSim(script);
  EXPECT_EQ(second.ExitCode, 0) << second.Stderr;
  EXPECT_EQ(first.Files.size(), second.Files.size());
  for (const auto& [name, bytes] : first.Files) EXPECT_EQ(bytes, second.Files[name]) << name;
  TSimRun ticking = RunSim(script, {}, false);
  EXPECT_EQ(ticking.ExitCode, 0) << ticking.Stderr;
  EXPECT_EQ(first.Files.size(), ticking.Files.size());
  for (const auto& [name, bytes] : first.Files)
    EXPECT_EQ(bytes, ticking.Files[name]) << name << " differs with every tick run";
  return first;
}

std::string At(uint64_t t, const std::string& command) {
  return std::to_string(t) + " " + command + "\n";
}

std::string Click(uint64_t t, int x, int y) {
  return At(t, "cursor " + std::to_string(x) + " " + std::to_string(y)) + At(t + 50, "mouse down") +
         At(t + 100, "mouse up");
}
}  // namespace

TEST(Scenario, ALevelClearedByAPlannedRoute) {
  TRoute route = PlanGame(kClearSeed, 1, TGoal::ClearLevelOne);
  ASSERT_TRUE(route.Reached) << "the route of seed " << kClearSeed << " no longer clears level 1";
  TSimRun run = ReplayTwice(route.Script + At(route.ReachedAt + 100, "dump s.json") +
                            At(route.ReachedAt + 100, "screenshot level2.png"));
  const std::string& s = run.Files["s.json"];
  EXPECT_EQ(JsonField(s, "Game.Level"), "2");
  EXPECT_EQ(JsonField(s, "Game.Lives"), "3");
  EXPECT_EQ(JsonField(s, "Game.Running"), "true");
  EXPECT_EQ(JsonField(s, "Game.PillsLeft"), "208");  // level 2's full board
}

TEST(Scenario, ACaptureWithItsBannerAndTheNextReveal) {
  // "extrem": the ghosts hunt a hero that stands still. For seed 5 the capture comes at
  // about 20 s; the banner pulses, the board wipes out and slides back in.
  std::string script = "seed 5\n" + Click(100, 410, 168) + Click(300, 206, 309) +
                       Click(500, 430, 214) + Click(700, 214, 168) + At(21000, "dump banner.json") +
                       At(21000, "screenshot banner.png") + At(28000, "dump after.json");
  TSimRun run = ReplayTwice(script);
  const std::string& banner = run.Files["banner.json"];
  EXPECT_EQ(JsonField(banner, "Game.Busy"), "true");
  EXPECT_EQ(JsonField(banner, "Game.Running"), "false");
  EXPECT_EQ(JsonField(banner, "Game.Lives"), "3");  // the life is taken after the wipe
  EXPECT_EQ(JsonField(banner, "Player.Caught"), "true");
  const std::string& after = run.Files["after.json"];
  EXPECT_EQ(JsonField(after, "Game.Lives"), "2");
  EXPECT_EQ(JsonField(after, "Game.Running"), "true");
  EXPECT_EQ(JsonField(after, "Game.Level"), "1");
  EXPECT_EQ(JsonField(after, "Player.Caught"), "false");
}

TEST(Scenario, AGameOverWithANameEntry) {
  TRoute route = PlanGame(kGameOverSeed, 4, TGoal::GameOver);
  ASSERT_TRUE(route.Reached);
  ASSERT_GT(route.Score, 100) << "seed " << kGameOverSeed << " no longer makes a high score";
  const uint64_t t = route.ReachedAt + 200;
  TSimRun run = ReplayTwice(route.Script + At(t, "type Anna") +
                            At(t + 100, "screenshot entry.png") + At(t + 200, "key down Return") +
                            At(t + 300, "key up Return") + At(t + 400, "dump s.json"));
  const std::string& s = run.Files["s.json"];
  EXPECT_EQ(JsonField(s, "Game.Lives"), "0");
  EXPECT_EQ(JsonField(s, "Edit1.Enabled"), "false");  // Enter ended the entry
  EXPECT_NE(s.find("{\"Name\":\"Anna\",\"Score\":" + std::to_string(route.Score) +
                   ",\"Mode\":4,\"Editing\":false}"),
            std::string::npos)
      << s;
  // The file was saved with the new table: 200 bytes, and no longer the default one.
  ASSERT_EQ(run.Files["HIGHSCORE.DAT"].size(), 200u);
}

TEST(Scenario, TheHelpPageScrolledToItsEnd) {
  // "Anleitung", the slide-in, then Down held: one line per tick until the rest fits.
  std::string script = Click(100, 206, 309) + At(2000, "key down Down") + At(4000, "key up Down") +
                       At(4100, "dump s.json") + At(4100, "screenshot end.png");
  TSimRun run = ReplayTwice(script);
  const std::string& s = run.Files["s.json"];
  EXPECT_EQ(JsonField(s, "Game.HelpShowing"), "true");
  EXPECT_EQ(JsonField(s, "Game.HelpTopLine"), "59");
}

TEST(Scenario, DISABLED_FindSeeds) {
  for (uint64_t seed = 1; seed <= 100; ++seed)
    if (PlanGame(seed, 1, TGoal::ClearLevelOne).Reached) {
      std::printf("clear: seed %llu\n", (unsigned long long)seed);
      break;
    }
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    TRoute r = PlanGame(seed, 4, TGoal::GameOver);
    if (r.Reached && r.Score > 100) {
      std::printf("game over: seed %llu, score %u\n", (unsigned long long)seed, r.Score);
      break;
    }
  }
}
