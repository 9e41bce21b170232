// The scenario runner: scripts replay exactly, malformed lines are refused clearly.
#include <gtest/gtest.h>

#include "tests/sim/sim_run.h"

// Feeds script text to RunSim and judges the run by its exit code, its error text and the files it
// leaves behind. A good script has to exit with 0 and give the same bytes on a second run; a bad
// one has to exit with 2, naming the line, before the game starts.
TEST(Sim, SameScriptAndSeedGiveIdenticalScreenshotsAndDumps) {
  const std::string script =
      "seed 99\n"
      "100 cursor 214 168\n"
      "150 mouse down\n"
      "200 mouse up      # neues Spiel\n"
      "2000 key down Up\n"
      "2600 key up Up\n"
      "2700 key down Right\n"
      "3900 key up Right\n"
      "4000 screenshot a.png\n"
      "4000 backbuffer b.png\n"
      "4000 dump s.json\n"
      "4100 quit\n";
  TSimRun first = RunSim(script), second = RunSim(script);
  ASSERT_EQ(first.ExitCode, 0) << first.Stderr;
  ASSERT_EQ(second.ExitCode, 0) << second.Stderr;
  for (const char* f : {"a.png", "b.png", "s.json", "HIGHSCORE.DAT"}) {
    // Looked up first because operator[] would add an empty entry for a missing file, and two
    // missing files would then compare equal.
    ASSERT_TRUE(first.Files.count(f)) << f;
    EXPECT_EQ(first.Files[f], second.Files[f]) << f;
  }
  EXPECT_EQ(JsonField(first.Files["s.json"], "Window.Width"), "642");
}

TEST(Sim, MalformedLinesStopWithTheLineNumber) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"100 key down Foo\n", "script.txt:1: unknown key 'Foo'"},
      {"# a comment\n\n100 jump\n", "script.txt:3: unknown command 'jump'"},
      {"200 quit\n100 quit\n", "script.txt:2: time goes backwards"},
      {"abc cursor 1 2\n", "script.txt:1: expected a time"},
      {"10 cursor 5\n", "script.txt:1: expected y"},
      {"10 mouse down thumb\n", "script.txt:1: unknown mouse button 'thumb'"},
      {"10 quit\nseed 4\n", "script.txt:2: seed must come before any command"},
      {"10 key up Up extra\n", "script.txt:1: unexpected 'extra'"},
      // Times are plain digits below 2^63: no sign, nothing that would wrap the clock.
      {"+5 quit\n", "script.txt:1: expected a time in milliseconds, got '+5'"},
      {"-0 quit\n", "script.txt:1: expected a time in milliseconds, got '-0'"},
      {"9223372036854775807 quit\n5 quit\n", "script.txt:2: time goes backwards"},
      {"18446744073709551616 quit\n", "script.txt:1: time 18446744073709551616 is too large"},
      {"10 quit\n18446744073709551615 quit\n",
       "script.txt:2: time 18446744073709551615 is too large"},
      {"9223372036854775808 quit\n", "script.txt:1: time 9223372036854775808 is too large"},
  };
  for (auto [script, message] : cases) {
    TSimRun run = RunSim(script);
    EXPECT_EQ(run.ExitCode, 2) << script;
    EXPECT_NE(run.Stderr.find(message), std::string::npos) << script << " gave: " << run.Stderr;
    // A run that plays leaves this file unasked, as the first test requires, so its absence shows
    // that the script was refused before play.
    EXPECT_FALSE(run.Files.count("HIGHSCORE.DAT")) << "the game must not start: " << script;
  }
}

TEST(Sim, AScriptWithoutQuitEndsAfterItsLastCommand) {
  TSimRun run = RunSim("500 dump s.json\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  // The dumped clock is 3,600,000 ms ahead of script time: 500 + 3,600,000 = 3,600,500.
  EXPECT_EQ(JsonField(run.Files["s.json"], "Time"), "3600500");
}
