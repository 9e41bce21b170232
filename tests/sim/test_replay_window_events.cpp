// The wheel on the help page and the pause key in play are window events a recording
// holds: a run that uses both replays with every state dump equal and says "matches",
// and the wheel events are in the recording as written.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/replay/replay_file.h"
#include "platform/core/replay/replay_stream.h"
#include "tests/sim/sim_run.h"

namespace {
std::string At(uint64_t t, const std::string& command) {
  return std::to_string(t) + " " + command + "\n";
}

TEST(ReplayWindowEvents, AWheelAndPauseKeysReplayWithEveryDumpEqual) {
  std::string script;
  // "Anleitung", three turns of the wheel, "optionen".
  script += At(100, "cursor 206 309") + At(200, "mouse down") + At(250, "mouse up");
  script += At(2500, "wheel -2") + At(2700, "wheel 1") + At(2900, "wheel -1");
  script += At(3100, "cursor 383 31") + At(3200, "mouse down") + At(3250, "mouse up");
  // "neues Spiel", play, Escape; "weiterspielen", play, P.
  script += At(3500, "cursor 214 168") + At(3600, "mouse down") + At(3650, "mouse up");
  script += At(7000, "key down Up") + At(7400, "key down Escape") + At(7450, "key up Escape");
  script += At(8000, "cursor 191 214") + At(8100, "mouse down") + At(8150, "mouse up");
  script += At(8600, "key down P") + At(8650, "key up P") + At(8700, "key up Up");
  constexpr uint64_t kEnd = 9500;
  std::string dumps;
  for (uint64_t t = 2400; t <= kEnd; t += 100)
    dumps += At(t, "dump d-" + std::to_string(t) + ".json");
  // The script's lines in time order, the dumps after the inputs of the same time.
  std::string merged;
  {
    std::multimap<uint64_t, std::string> lines;
    for (const std::string* text : {&script, &dumps})
      for (size_t at = 0; at < text->size();) {
        const size_t end = text->find('\n', at);
        const std::string line = text->substr(at, end - at + 1);
        lines.emplace(std::stoull(line), line);
        at = end + 1;
      }
    for (const auto& [t, line] : lines) merged += line;
  }
  merged += At(kEnd + 100, "quit");

  TSimSpawn record;
  record.Args = {"--record", "rec.wuzrec", "script.txt"};
  TSimRun original = RunSimAs(record, merged);
  ASSERT_EQ(original.ExitCode, 0) << original.Stderr;
  // What the run did: the page scrolled by the wheel (1 -> 7 -> 4 -> 7), the game paused
  // by each key.
  EXPECT_EQ(JsonField(original.Files["d-2600.json"], "Game.HelpTopLine"), "7");
  EXPECT_EQ(JsonField(original.Files["d-2800.json"], "Game.HelpTopLine"), "4");
  EXPECT_EQ(JsonField(original.Files["d-3000.json"], "Game.HelpTopLine"), "7");
  EXPECT_EQ(JsonField(original.Files["d-7300.json"], "Game.Running"), "true");
  EXPECT_EQ(JsonField(original.Files["d-7500.json"], "Game.CanContinue"), "true");
  EXPECT_EQ(JsonField(original.Files["d-8500.json"], "Game.Running"), "true");
  EXPECT_EQ(JsonField(original.Files["d-8700.json"], "Game.CanContinue"), "true");

  // The recording holds the three wheel events with their notches and the two presses.
  const TReplayContents rec = DecodeReplay(original.Files.at("rec.wuzrec"), "rec.wuzrec");
  std::string seen;
  TReplayStreamReader in(rec.Stream);
  while (!in.AtEnd()) {
    const TReplayEntry e = in.Next();
    if (e.Call != TReplayCall::Poll || !e.Flag) continue;
    if (e.Event.Kind == TBackendEvent::Wheel) seen += "wheel " + std::to_string(e.Event.Y) + " ";
    if (e.Event.Kind == TBackendEvent::KeyPress) seen += "key " + std::to_string(e.Event.X) + " ";
  }
  EXPECT_EQ(seen, "wheel -2 wheel 1 wheel -1 key 27 key 80 ");

  TSimSpawn replay;
  replay.Args = {"--replay", "rec.wuzrec", "script.txt"};
  TSimRun again = RunSimAs(replay, dumps, {{"rec.wuzrec", original.Files.at("rec.wuzrec")}});
  ASSERT_EQ(again.ExitCode, 0) << again.Stdout << again.Stderr;
  EXPECT_NE(again.Stdout.find(", matches\n"), std::string::npos) << again.Stdout;
  for (uint64_t t = 2400; t <= kEnd; t += 100) {
    const std::string name = "d-" + std::to_string(t) + ".json";
    ASSERT_TRUE(again.Files.count(name)) << name;
    EXPECT_EQ(again.Files[name], original.Files[name]) << "at " << t << " ms";
  }
}
}  // namespace
