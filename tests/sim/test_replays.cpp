// Recordings replayed by the scenario runner: a whole game recorded as the program plays it
// replays with every state dump equal and says "matches"; a recording changed on the way
// says where it goes another way; a file that is no recording of this game is refused with
// one line, exit code 2 and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/replay/replay_backend.h"
#include "platform/core/replay/replay_file.h"
#include "platform/core/replay/replay_stream.h"
#include "tests/sim/route_planner.h"
#include "tests/sim/sim_run.h"

namespace {
constexpr uint64_t kGameOverSeed = 1;  // three captures on "extrem" with a high score
constexpr uint64_t kTick = 24;

std::string At(uint64_t t, const std::string& command) {
  return std::to_string(t) + " " + command + "\n";
}

// The script with a dump named prefix-T.json at every tick from 0 to until, merged in
// time order (a script's times must not decrease).
std::string WithDumps(const std::string& script, uint64_t until, const std::string& prefix) {
  std::vector<std::pair<uint64_t, std::string>> lines;
  std::string head;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') {
      head += line + "\n";
      continue;
    }
    lines.emplace_back(std::stoull(line), line + "\n");
  }
  for (uint64_t t = 0; t <= until; t += kTick)
    lines.emplace_back(t, At(t, "dump " + prefix + "-" + std::to_string(t) + ".json"));
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& l : lines) head += l.second;
  return head;
}

std::string DumpsOnly(uint64_t until, const std::string& prefix) {
  return WithDumps("", until, prefix);
}

TSimRun Replay(const std::string& recording, const std::string& script = "",
               std::vector<std::pair<std::string, std::string>> env = {},
               std::vector<std::string> options = {}) {
  TSimSpawn how;
  how.Args = {"--replay", "rec.wuzrec"};
  how.Args.insert(how.Args.end(), options.begin(), options.end());
  if (!script.empty()) how.Args.push_back("script.txt");
  how.Env = std::move(env);
  return RunSimAs(how, script, {{"rec.wuzrec", recording}});
}

// Every entry of a recording's stream, and the stream made again from entries.
std::vector<TReplayEntry> Entries(const std::string& stream) {
  std::vector<TReplayEntry> out;
  TReplayStreamReader in(stream);
  while (!in.AtEnd()) out.push_back(in.Next());
  return out;
}

std::string Recording(const TReplayHeader& header, const std::vector<TReplayEntry>& entries) {
  TReplayStreamWriter w;
  for (const TReplayEntry& e : entries) w.Add(e);
  TReplayWriter file(header);
  file.AddChunk(w.Take());
  file.Finish();
  return file.Bytes();
}

double SecondsIn(const std::string& line, const std::string& before) {
  const size_t at = line.find(before);
  if (at == std::string::npos) return -1;
  return std::atof(line.c_str() + at + before.size());
}

// One recorded game for all the tests here: the route to a game over on "extrem" (three
// captures, each a round end with its banner and the next reveal), a name typed into the
// table and Enter, with a state dump at every tick of the way.
class ReplayOfAGame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    TRoute route = PlanGame(kGameOverSeed, 4, TGoal::GameOver);
    ASSERT_TRUE(route.Reached);
    Score = route.Score;
    const uint64_t t = route.ReachedAt + 200;
    End = t + 600;
    const std::string script = route.Script + At(t, "type Anna") + At(t + 200, "key down Return") +
                               At(t + 300, "key up Return") + At(End, "screenshot last.png");
    TSimSpawn how;
    how.Args = {"--record", "rec.wuzrec", "script.txt"};
    Original = new TSimRun(RunSimAs(how, WithDumps(script, End, "d")));
  }
  static void TearDownTestSuite() {
    delete Original;
    Original = nullptr;
  }
  static inline TSimRun* Original = nullptr;
  static inline uint16_t Score = 0;
  static inline uint64_t End = 0;
  const std::string& Rec() { return Original->Files.at("rec.wuzrec"); }
};

TEST_F(ReplayOfAGame, ReplaysWithEveryDumpEqualAndSaysItMatches) {
  ASSERT_EQ(Original->ExitCode, 0) << Original->Stderr;
  ASSERT_TRUE(Original->Files.count("rec.wuzrec"));
  TSimRun replay = Replay(Rec(), DumpsOnly(End, "r") + At(End, "screenshot last.png"));
  ASSERT_EQ(replay.ExitCode, 0) << replay.Stderr;
  EXPECT_EQ(replay.Stdout, "extrem, level 1, score " + std::to_string(Score) + ", lives 0, " +
                               replay.Stdout.substr(replay.Stdout.find("lives 0, ") + 9));
  EXPECT_NE(replay.Stdout.find(" s, matches\n"), std::string::npos) << replay.Stdout;
  size_t compared = 0;
  for (uint64_t t = 0; t <= End; t += kTick) {
    const std::string name = std::to_string(t) + ".json";
    ASSERT_TRUE(replay.Files.count("r-" + name)) << "no dump at " << t;
    ASSERT_EQ(replay.Files["r-" + name], Original->Files["d-" + name]) << "at " << t << " ms";
    ++compared;
  }
  EXPECT_GT(compared, 2000u);
  EXPECT_EQ(replay.Files["last.png"], Original->Files["last.png"]);
  // The name entry saved into the replay's own folder, not beside the recording.
  EXPECT_FALSE(replay.Files.count("HIGHSCORE.DAT"));
}

TEST_F(ReplayOfAGame, AChangedRecordingSaysWhereItGoesAnotherWay) {
  TReplayContents c = DecodeReplay(Rec(), "rec.wuzrec");
  std::vector<TReplayEntry> entries = Entries(c.Stream);
  // From the middle on every clock reading is two seconds later: the countdown jumps, and
  // the next digest of the game state differs from the recorded one.
  const size_t from = entries.size() / 2;
  uint64_t changedAt = 0;
  for (size_t i = from; i < entries.size(); ++i)
    if (entries[i].Call == TReplayCall::Now || entries[i].Call == TReplayCall::Wait) {
      if (changedAt == 0) changedAt = entries[i].Value;
      entries[i].Value += 2000;
    }
  TSimRun replay = Replay(Recording(c.Header, entries));
  EXPECT_EQ(replay.ExitCode, 1) << replay.Stdout << replay.Stderr;
  const double at = SecondsIn(replay.Stdout, "differs at ");
  const double changed = double(changedAt - c.Header.StartClock) / 1000;
  // Within the second the next digest is taken (the clock read two seconds late).
  EXPECT_GE(at, changed) << replay.Stdout;
  EXPECT_LE(at, changed + 3.1) << replay.Stdout;

  // The same recording unchanged, rebuilt from its entries, still matches.
  TSimRun same = Replay(Recording(c.Header, Entries(c.Stream)));
  EXPECT_EQ(same.ExitCode, 0) << same.Stdout << same.Stderr;
}

TEST_F(ReplayOfAGame, BadFilesAreAnsweredWithOneLineAndExitCodeTwo) {
  const std::string good = Rec();
  TReplayContents c = DecodeReplay(good, "rec.wuzrec");
  std::vector<TReplayEntry> wrongDigests = Entries(c.Stream);
  for (TReplayEntry& e : wrongDigests)
    if (e.Call == TReplayCall::Checksum) e.Value ^= 1;
  std::string newer = good;
  newer[8] = 2;
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x20;
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"not a recording", "seed 1\n100 quit\n", "is not a game recording"},
      {"empty", "", "is not a game recording"},
      {"cut inside its header", good.substr(0, 40), "is cut short"},
      {"a newer format", newer, "format 2"},
      {"damaged", flipped, "is damaged"},
      {"another program's game", Recording(c.Header, wrongDigests), "does not replay"},
  };
  std::vector<Case> more;
  // The program records HIGHSCORE.DAT and nothing else, once.
  const auto withFiles = [&](std::vector<TReplayStartFile> files) {
    TReplayHeader h = c.Header;
    h.Files = std::move(files);
    return Recording(h, Entries(c.Stream));
  };
  const TReplayStartFile table = c.Header.Files.at(0);
  ASSERT_EQ(table.Name, "HIGHSCORE.DAT");
  more.push_back({"a second start file", withFiles({table, {"OTHER.DAT", true, "x"}}),
                  "more than one start file"});
  more.push_back({"the table twice", withFiles({table, table}), "more than one start file"});
  more.push_back({"10,000 start files",
                  withFiles(std::vector<TReplayStartFile>(10'000, {"HIGHSCORE.DAT", false, ""})),
                  "more than one start file"});
  // Windows' device names, and names that are the table's own file there only.
  for (const char* name : {"CON", "NUL", "aux.txt", "COM1", "lpt1.dat", "CONIN$", "highscore.dat",
                           "HIGHSCORE.DAT.", "HIGHSCORE.DAT ", "OTHER.DAT", "../HIGHSCORE.DAT"})
    more.push_back(
        {name, withFiles({{name, true, table.Bytes}}), "a start file other than HIGHSCORE.DAT"});
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), more.begin(), more.end());
  ASSERT_EQ(Replay(withFiles({})).ExitCode, 0) << "a recording of no start file at all plays";
  for (const Case& k : all) {
    TSimRun run = Replay(k.bytes);
    EXPECT_EQ(run.ExitCode, 2) << k.what << ": " << run.Stdout << run.Stderr;
    EXPECT_EQ(run.Stdout, "") << k.what;
    EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << k.what << run.Stderr;
    EXPECT_NE(run.Stderr.find("rec.wuzrec"), std::string::npos) << k.what << run.Stderr;
    EXPECT_NE(run.Stderr.find(k.says), std::string::npos) << k.what << run.Stderr;
    // Nothing written: the folder holds the recording, as it was, and nothing else.
    EXPECT_EQ(run.Files.size(), 1u) << k.what;
    EXPECT_EQ(run.Files["rec.wuzrec"], k.bytes) << k.what;
  }
#ifndef _WIN32  // the Windows build speaks English only
  // So does the browser build, whose runner the cross-check puts in the native one's place.
  if (!std::getenv("MRWUZZEL_SIM_RUNNER")) {
    TSimRun german = Replay("kein Film", "", {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
    EXPECT_EQ(german.ExitCode, 2);
    EXPECT_NE(german.Stderr.find("ist keine Spielaufzeichnung"), std::string::npos)
        << german.Stderr;
  }
#endif
}
// A file cut anywhere (a partial download, a full disk) plays as far as its whole chunks
// go, with one line saying where it ends.
TEST_F(ReplayOfAGame, ARecordingCutAtHalfItsLengthPlaysToItsLastWholeChunk) {
  const std::string good = Rec();
  const std::string half = good.substr(0, good.size() / 2);
  const TReplayContents cut = DecodeReplay(half, "rec.wuzrec");
  ASSERT_NE(cut.CutAfter, 0u);
  TSimRun run = Replay(half);
  EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
  EXPECT_NE(run.Stdout.find(", matches\n"), std::string::npos) << run.Stdout;
  EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << run.Stderr;
  EXPECT_NE(run.Stderr.find("rec.wuzrec is cut short after " + std::to_string(cut.CutAfter) +
                            " bytes: it plays as far as its whole chunks go, to "),
            std::string::npos)
      << run.Stderr;
  // It ends where its last whole chunk does: the time said is the last clock it holds.
  uint64_t last = 0;
  for (const TReplayEntry& e : Entries(cut.Stream))
    if (e.Call == TReplayCall::Now || e.Call == TReplayCall::Wait) last = e.Value;
  const double said = SecondsIn(run.Stderr, "go, to ");
  EXPECT_NEAR(said, double(last - cut.Header.StartClock) / 1000, 0.1) << run.Stderr;
  EXPECT_LT(said, SecondsIn(Replay(good).Stdout, "lives 0, ")) << run.Stderr;
  EXPECT_EQ(run.Files.size(), 1u);
}

// Texts of a recording that reach the terminal (its version, its system, the reason it
// noted for an unusable data folder) come out without the escape sequences, bells and
// carriage returns a stranger put in: a terminal's title or a hidden line stay as they are.
TEST_F(ReplayOfAGame, ControlCharactersOfARecordingNeverReachTheTerminal) {
  const TReplayContents c = DecodeReplay(Rec(), "rec.wuzrec");
  const std::string hostile =
      "owned\x1b]0;a new title\x07\r\x1b[2K\x1b[1A\x9b"
      "2J\xc2\x9b"
      "1m\xe2\x80\xae\xff end";
  TReplayHeader h = c.Header;
  h.ProgramVersion = "9.9 " + hostile;
  h.System = "sys " + hostile;
  // The version noted in every run; the data folder's reason shown at start-up.
  TReplayHeader unusable = h;
  for (auto& [name, value] : unusable.Settings)
    if (name == "data-folder") value = "folder " + hostile;
  std::vector<TReplayEntry> wrongDigests = Entries(c.Stream);
  for (TReplayEntry& e : wrongDigests)
    if (e.Call == TReplayCall::Checksum) e.Value ^= 1;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<const char*> shows;
  } cases[] = {
      {"the data folder's reason",
       Recording(unusable, Entries(c.Stream)),
       {"9.9 owned", "folder owned"}},
      // Another program's game: the line names the version and the system.
      {"version and system", Recording(h, wrongDigests), {"9.9 owned", "sys owned"}},
      // Cut short: the line on where it ends, too.
      {"cut short",
       Recording(unusable, Entries(c.Stream)).substr(0, Rec().size() / 2),
       {"9.9 owned", "is cut short"}},
  };
  for (const auto& k : cases) {
    TSimRun run = Replay(k.bytes);
    const std::string printed = run.Stdout + run.Stderr;
    for (const char* text : k.shows)
      EXPECT_NE(printed.find(text), std::string::npos) << k.what << ": " << text << "\n" << printed;
    std::string lines = printed;
    for (size_t at; (at = lines.find("\r\n")) != std::string::npos;) lines.erase(at, 1);
    for (char bad : {'\x1b', '\x07', '\r', '\x9b', '\xff'})
      EXPECT_EQ(lines.find(bad), std::string::npos)
          << k.what << ": byte " << int(uint8_t(bad)) << "\n"
          << printed;
    EXPECT_EQ(printed.find("\xc2\x9b"), std::string::npos) << k.what;
    EXPECT_EQ(printed.find("\xe2\x80\xae"), std::string::npos) << k.what;
    EXPECT_NE(printed.find(" end"), std::string::npos) << k.what << printed;
  }
  // A recorded text of any length is shown cut short: one line of a screen or two.
  TReplayHeader longer = c.Header;
  longer.ProgramVersion = "9.9 " + std::string(100'000, 'x');
  TSimRun run = Replay(Recording(longer, Entries(c.Stream)));
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_NE(run.Stderr.find("9.9 xxx"), std::string::npos) << run.Stderr;
  EXPECT_LT(run.Stderr.size(), 600u) << run.Stderr;
}

// A recording whose clocks lie before its start clock: every time shown is counted from
// the start, never a number wrapped around below zero.
TEST_F(ReplayOfAGame, ARecordingWhoseClockGoesBackShowsNoHugeTime) {
  const TReplayContents c = DecodeReplay(Rec(), "rec.wuzrec");
  std::vector<TReplayEntry> menu;
  for (const TReplayEntry& e : Entries(c.Stream)) {
    if (e.Call == TReplayCall::Mark) break;
    menu.push_back(e);
  }
  const std::vector<TReplayEntry> startUp(menu.begin(), menu.begin() + 50);
  TReplayHeader late = c.Header;
  late.StartClock += 3'600'000;
  for (const auto& entries : {startUp, menu, Entries(c.Stream)}) {
    TSimRun run = Replay(Recording(late, entries));
    ASSERT_NE(run.Stdout.find(" s"), std::string::npos) << run.Stdout << run.Stderr;
    // Every time in the line ("12.3 s") is within the hour the recording lasts at most.
    std::istringstream words(run.Stdout);
    std::string word, before;
    while (words >> word) {
      if (word.rfind("s", 0) == 0 && !before.empty() && std::isdigit(uint8_t(before[0]))) {
        EXPECT_LT(std::atof(before.c_str()), 3600.0) << run.Stdout;
      }
      before = word;
    }
  }
}

// A program killed in the second minute of a game leaves a recording that replays up to
// within a second of the kill: it is flushed every second of play.
TEST(Replay, AKilledRunReplaysToWithinASecondOfItsEnd) {
  std::string script = At(100, "cursor 214 168") + At(150, "mouse down") + At(200, "mouse up");
  const char* keys[] = {"Up", "Right", "Down", "Left"};
  for (uint64_t t = 2000, k = 0; t < 80000; t += 2000, ++k) {
    script += At(t, std::string("key down ") + keys[k % 4]);
    script += At(t + 1500, std::string("key up ") + keys[k % 4]);
  }
  constexpr uint64_t kKill = 81'000;
  script += At(kKill, "crash");
  TSimSpawn how;
  how.Args = {"--record", "rec.wuzrec", "script.txt"};
  TSimRun killed = RunSimAs(how, script);
  ASSERT_EQ(killed.ExitCode, 137) << killed.Stderr;
  ASSERT_TRUE(killed.Files.count("rec.wuzrec"));
  EXPECT_FALSE(DecodeReplay(killed.Files["rec.wuzrec"], "rec.wuzrec").Complete);

  TSimRun replay = Replay(killed.Files["rec.wuzrec"]);
  ASSERT_EQ(replay.ExitCode, 0) << replay.Stdout << replay.Stderr;
  EXPECT_NE(replay.Stdout.find(", matches\n"), std::string::npos) << replay.Stdout;
  EXPECT_NE(replay.Stderr.find("ends where the program stopped writing it"), std::string::npos);
  // The game began with the click at 200 ms (its reveal follows).
  const size_t lives = replay.Stdout.find(", lives ");
  ASSERT_NE(lives, std::string::npos) << replay.Stdout;
  const double played = SecondsIn(replay.Stdout.substr(lives + 8), ", ");
  const double untilKill = double(kKill - 200) / 1000;
  EXPECT_GE(played, untilKill - 1.1) << replay.Stdout;
  EXPECT_LE(played, untilKill) << replay.Stdout;
}
// Recordings made by earlier builds of the program, kept as they were written: the real
// window on Linux (under a window manager, with the boss key pressed twice and the window
// moved; and "extrem" to a name entry), the Windows build under Wine, the scenario
// runner (two games), and the page in a browser (a game ended by the close button). Every later build must play them to the same end, digest by digest.
TEST(Replay, RecordingsOfEarlierBuildsStillMatch) {
  struct {
    const char* file;
    const char* summary;
  } kept[] = {
      {"linux-openbox-boss-key.wuzrec", "leicht, level 1, score 4, lives 3, 42.7 s, matches\n"},
      {"linux-window-extrem.wuzrec", "extrem, level 1, score 40, lives 0, 45.7 s, matches\n"},
      {"windows-window-extrem.wuzrec", "extrem, level 1, score 28, lives 0, 79.1 s, matches\n"},
      {"sim-two-games.wuzrec", "leicht, level 1, score 6, lives 3, 17.4 s, matches\n"},
      {"browser-page-leicht.wuzrec", "leicht, level 1, score 8, lives 3, 10.0 s, matches\n"},
  };
  for (const auto& k : kept) {
    std::ifstream in(std::string(ASSETS_DIR) + "/../tests/sim/recordings/" + k.file,
                     std::ios::binary);
    ASSERT_TRUE(in) << k.file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TSimRun run = Replay(bytes);
    EXPECT_EQ(run.ExitCode, 0) << k.file << ": " << run.Stdout << run.Stderr;
    EXPECT_EQ(run.Stdout, k.summary) << k.file;
  }
}

// A dump without its first field, the time: the viewer's clock, which a pause or a seek
// moves away from the recorded one.
std::string WithoutTime(const std::string& dump) {
  const size_t comma = dump.find(',');
  return comma == std::string::npos ? dump : dump.substr(comma + 1);
}

// The viewer's seeks, each taken while paused at about the middle of the game, land on the
// state a straight replay has at the seek's target: ahead by running on unseen, back by
// playing the recording again from its start in a program set back to its beginning.
TEST_F(ReplayOfAGame, TheViewersSeeksLandWhereAStraightReplayIsAtThatTime) {
  const TReplayContents c = DecodeReplay(Rec(), "rec.wuzrec");
  const uint64_t start = c.Header.StartClock;
  const TReplayOverview o = OverviewOf(c.Stream, start);
  ASSERT_EQ(o.GameStarts.size(), 1u);
  const uint64_t gameStart = o.LastGameStart - start, last = o.EndClock - start - 1000;
  // The middle of play, with 30 s to either side where the game is long enough.
  const uint64_t pause = gameStart + (last - gameStart) / 2;
  ASSERT_GT(pause, gameStart + 10000) << "the game is too short for the seeks";
  struct Case {
    const char* key;
    uint64_t target;  // from the pause's time, which the replay reaches at a wait up to
    bool relative;    // 48 ms later (two ticks): a relative seek lands as much later
  } cases[] = {
      {"Right", pause + 5000, true},
      {"Left", pause - 5000, true},
      {"Next", std::min(last, pause + 30000), pause + 30000 < last},
      {"Prior", std::max(gameStart, pause - 30000), pause - 30000 > gameStart},
      {"Home", gameStart, false},
      {"End", last, false},
  };
  // The straight replay, dumped at every millisecond where the seeks may land.
  std::string straight;
  std::vector<uint64_t> times;
  for (const Case& k : cases)
    for (uint64_t t = k.target; t <= k.target + (k.relative ? 60 : 0); ++t) times.push_back(t);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  for (uint64_t t : times) straight += At(t, "dump s-" + std::to_string(t) + ".json");
  TSimRun plain = Replay(Rec(), straight);
  ASSERT_EQ(plain.ExitCode, 0) << plain.Stderr;

  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    // Paused, a seek, the state where it landed (the replay stays paused), the pause
    // let go, and on to the end.
    const std::string script = At(pause, "view Space") + At(pause, "dump paused.json") +
                               At(pause + 100, std::string("view ") + k.key) +
                               At(pause + 200, "dump landed.json") + At(pause + 300, "view Space");
    TSimRun run = Replay(Rec(), script);
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_NE(run.Stdout.find(", matches\n"), std::string::npos) << run.Stdout;
    EXPECT_EQ(run.Stdout, plain.Stdout);
    ASSERT_TRUE(run.Files.count("landed.json"));
    const std::string landed = WithoutTime(run.Files["landed.json"]);
    EXPECT_NE(landed, WithoutTime(run.Files["paused.json"]));
    bool found = false;
    for (uint64_t t = k.target; t <= k.target + (k.relative ? 60 : 0) && !found; ++t)
      found = WithoutTime(plain.Files["s-" + std::to_string(t) + ".json"]) == landed;
    EXPECT_TRUE(found) << "the seek did not land on the straight replay's state at "
                       << k.target << " ms";
  }

  // Ahead and back again, paused: exactly the state it paused in.
  const std::string there = At(pause, "view Space") + At(pause, "dump paused.json") +
                            At(pause + 100, "view Right") + At(pause + 200, "view Left") +
                            At(pause + 300, "dump back.json") + At(pause + 400, "view Space");
  TSimRun run = Replay(Rec(), there);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(WithoutTime(run.Files["back.json"]), WithoutTime(run.Files["paused.json"]));
}

// While paused the picture and the state stand; the full stop takes one game step (the
// ghosts and the hero one move on), and a script's pause left on ends with the script.
TEST_F(ReplayOfAGame, APauseHoldsTheStateAndTheFullStopTakesOneStep) {
  const TReplayContents c = DecodeReplay(Rec(), "rec.wuzrec");
  const TReplayOverview o = OverviewOf(c.Stream, c.Header.StartClock);
  // A moment of play (the game takes its steps), with a second more of it after.
  auto step = [&](uint64_t t) {
    return JsonField(Original->Files["d-" + std::to_string(t) + ".json"], "Game.LastGameStep");
  };
  auto playing = [&](uint64_t t) {
    const std::string& d = Original->Files["d-" + std::to_string(t) + ".json"];
    return JsonField(d, "Game.Running") == "true" && JsonField(d, "Game.Busy") == "false" &&
           step(t) != step(t + 4 * kTick);
  };
  uint64_t pause = (o.LastGameStart - c.Header.StartClock) / kTick * kTick + 8000 / kTick * kTick;
  while (pause < End && !(playing(pause) && playing(pause + 1200 / kTick * kTick))) pause += kTick;
  ASSERT_LT(pause, End) << "no second of play in the game";
  const std::string script = At(pause, "view Space") + At(pause, "dump a.json") +
                             At(pause + 1000, "dump b.json") + At(pause + 1000, "view Period") +
                             At(pause + 1100, "dump c.json") + At(pause + 1100, "view Period") +
                             At(pause + 1200, "dump d.json");
  TSimRun run = Replay(Rec(), script);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_NE(run.Stdout.find(", matches\n"), std::string::npos) << run.Stdout;
  EXPECT_EQ(WithoutTime(run.Files["a.json"]), WithoutTime(run.Files["b.json"]));
  EXPECT_NE(WithoutTime(run.Files["b.json"]), WithoutTime(run.Files["c.json"]));
  EXPECT_NE(WithoutTime(run.Files["c.json"]), WithoutTime(run.Files["d.json"]));
  // Each full stop one step: the second one a step's time after the first (two ticks,
  // three where a tick comes late).
  auto stepAt = [&](const char* dump) {
    return std::stoll(JsonField(run.Files[dump], "Game.LastGameStep"));
  };
  EXPECT_GT(stepAt("c.json"), stepAt("b.json"));
  EXPECT_GT(stepAt("d.json"), stepAt("c.json"));
  EXPECT_LE(stepAt("d.json") - stepAt("c.json"), 3 * kTick);
}

// A recording of three games: --list names each, --game N sums up game N and ends where
// the next one begins; a game it does not hold is a bad request (exit 2, one line).
TEST(Replay, ListsItsGamesAndSumsUpTheOneChosen) {
  // "neues Spiel", then left standing: the ghosts end the game on "leicht" in a few
  // minutes; the table of a fresh folder takes no score of 0. Twice, and a third begun.
  std::string script;
  for (uint64_t t : {uint64_t(100), uint64_t(710'000), uint64_t(1'410'000)})
    script += At(t, "cursor 214 168") + At(t + 50, "mouse down") + At(t + 100, "mouse up");
  script += At(1'450'000, "quit");
  TSimSpawn how;
  how.Args = {"--record", "rec.wuzrec", "script.txt"};
  TSimRun rec = RunSimAs(how, script);
  ASSERT_EQ(rec.ExitCode, 0) << rec.Stderr;
  const std::string& file = rec.Files["rec.wuzrec"];
  TSimRun list = Replay(file, "", {}, {"--list"});
  ASSERT_EQ(list.ExitCode, 0) << list.Stderr;
  std::istringstream lines(list.Stdout);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 4u) << list.Stdout;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[size_t(i)].rfind("game " + std::to_string(i + 1) + ": leicht, level 1, score ", 0), 0u)
        << got[size_t(i)];
  }
  EXPECT_NE(got[0].find(", lives 0, "), std::string::npos) << got[0];
  EXPECT_NE(got[2].find(", not over"), std::string::npos) << got[2];
  EXPECT_EQ(got[3], Replay(file).Stdout.substr(0, Replay(file).Stdout.size() - 1));
  for (int n = 1; n <= 3; ++n) {
    TSimRun one = Replay(file, "", {}, {"--game", std::to_string(n)});
    ASSERT_EQ(one.ExitCode, 0) << one.Stderr;
    // game N's line, without its number and "not over", and "matches".
    std::string want = got[size_t(n - 1)].substr(got[size_t(n - 1)].find(": ") + 2);
    if (const size_t cut = want.find(", not over"); cut != std::string::npos) want.erase(cut);
    EXPECT_EQ(one.Stdout, want + ", matches\n");
  }
  TSimRun none = Replay(file, "", {}, {"--game", "4"});
  EXPECT_EQ(none.ExitCode, 2);
  EXPECT_EQ(none.Stdout, "");
  EXPECT_NE(none.Stderr.find("holds 3 games; there is no game 4"), std::string::npos) << none.Stderr;
}

// A recorded clock that leaps by 2^62 ms, at a quarter of the speed: a wait far beyond any
// clock, which the pacing must neither overflow nor skip. The viewer ends it with Escape.
TEST(ReplayPacing, AClockThatLeapsFurtherThanAnyWaitWaitsUntilTheViewerEndsIt) {
  constexpr uint64_t kStart = 3'600'000;
  TReplayStreamWriter w;
  TReplayEntry e;
  e.Call = TReplayCall::Wait;
  e.Value = kStart + 24;
  w.Add(e);
  e.Value = kStart + 24 + (uint64_t(1) << 62);
  w.Add(e);
  auto owned = std::make_unique<THeadlessBackend>(0, 1);
  THeadlessBackend* out = owned.get();
  TReplayPace pace;
  pace.Speed = 0.25;
  pace.Viewer = true;
  TReplayBackend replay(w.Take(), kStart, std::move(owned), pace);
  replay.OpenWindow("mr. Wuzzel", TSurface{}, 0, 0, 100, 100);
  // A minute on the viewer's clock, then Escape.
  out->At(60'000, [out] { out->PressKey(VK_ESCAPE); });
  replay.WaitEvent(kStart + 24);
  const uint64_t before = out->Now();
  replay.WaitEvent(UINT64_MAX);
  EXPECT_EQ(replay.Outcome(), TReplayBackend::Stopped);
  EXPECT_GE(out->Now() - before, 50'000u) << "the replay did not wait";
}
}  // namespace
