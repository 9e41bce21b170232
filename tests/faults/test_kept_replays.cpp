// Games that keep their recordings in one data folder at the same time, as two started
// with --xdg-data do: each run writes a file of its own, so a killed one leaves what it
// wrote and the other's last.wuzrec replays, and the place-N files follow the table
// whichever game saves. Each game is a child process running the whole program on the
// headless backend under the recorder, as --xdg-data sets it up.
// Only on Linux: forks and kills the games.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/replay/recording_backend.h"
#include "platform/core/replay/replay_file.h"
#include "platform/core/replay/replay_stream.h"
#include "shell/recordings.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {

std::vector<TRow> LowTable() {
  std::vector<TRow> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back({"Low" + std::to_string(i + 1), uint32_t(100 - 10 * i), 1});
  return rows;
}

// One step of a child's run, told by the parent: a byte on the pipe.
void Await(int fd) {
  char c;
  while (read(fd, &c, 1) < 0 && errno == EINTR) {}
}
void Tell(int fd) { (void)!write(fd, "x", 1); }

// A run as --xdg-data starts it, in folder, on "extrem"; body plays it (with the parent's
// pipes), then the run ends as the program ends. Exit code 0 when it went through.
[[noreturn]] void KeptRun(const std::string& folder,
                          const std::function<bool(TProgram&)>& body) {
  int code = 0;
  {
    TRecordingBackend* recorder = nullptr;
    TBootOptions o;
    o.BeforeStart = [folder] { std::filesystem::current_path(folder); };
    o.WrapBackend = [&recorder](std::unique_ptr<TBackend> b) -> std::unique_ptr<TBackend> {
      auto r = StartRecording(std::move(b), "", true);
      recorder = r.get();
      return r;
    };
    TProgram p(o);
    p.ClickItem(8);  // Einstellungen
    p.ClickItem(7);  // extrem
    p.ClickItem(9);  // zurück
    if (!body(p)) code = 2;
    EndRecording(*recorder);
  }
  _exit(code);
}

bool StartGame(TProgram& p) {
  p.ClickItem(4);  // neues Spiel
  return p.RunUntilTrue([] { return Game.Running; });
}

// The game on to its end (the ghosts catch the standing hero three times), ending with
// score; an entry gets name typed (Enter follows when the parent says so).
bool ToTheEnd(TProgram& p, uint16_t score) {
  Game.Score = score;
  return p.RunUntilTrue(
      [] { return Form1->Edit1->Enabled() || (!Game.Running && !Game.Busy && Game.MenuPage == mpMain); },
      600'000);
}

bool SaveName(TProgram& p, const std::string& name) {
  if (!Form1->Edit1->Enabled()) return false;
  p.Type(name);
  p.HoldKey(VK_RETURN, 0, 60);
  if (!p.RunUntilTrue([] { return !Form1->Edit1->Enabled(); })) return false;
  p.RunFor(100);
  p.ClickItem(1);  // from the table back to the main menu
  return p.RunUntilTrue([] { return Game.MenuPage == mpMain && !Game.Busy; });
}

pid_t Fork(const std::function<void()>& child) {
  const pid_t pid = fork();
  if (pid == 0) child();
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct TPipe {
  int Read = -1, Write = -1;
  TPipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      Read = fds[0];
      Write = fds[1];
    }
  }
};

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a recording holds: its games (GameStart marks), the recorded time it covers in
// seconds, and whether it is complete; Games -1 when it does not decode whole.
struct TRecorded {
  int Games = -1;
  double Seconds = 0;
  bool Complete = false;
};
TRecorded Recorded(const std::string& path) {
  TRecorded r;
  try {
    const TReplayContents c = DecodeReplay(ReadBytes(path), path);
    uint64_t last = c.Header.StartClock;
    int games = 0;
    for (TReplayStreamReader in(c.Stream); !in.AtEnd();) {
      const TReplayEntry e = in.Next();
      games += e.Call == TReplayCall::Mark && e.Value == uint64_t(TReplayMark::GameStart);
      if (e.Call == TReplayCall::Now) last = std::max(last, e.Value);
    }
    r.Games = games;
    r.Seconds = double(last - c.Header.StartClock) / 1000;
    r.Complete = c.Complete;
  } catch (const std::exception&) {}
  return r;
}

class KeptReplays : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/mrwuzzel-kept-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    Folder = templ;
    WriteBytes(EncodeFile(LowTable()), Folder + "/HIGHSCORE.DAT");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  std::string Replays() const { return Folder + "/replays"; }
  std::string Folder;
};

// Two runs at once, one killed in the middle of its game: the other's last.wuzrec
// replays to its end, and the killed one's own file replays up to the kill. The next
// run's first game sweeps the file of the run that no longer runs.
TEST_F(KeptReplays, TwoRunsAtOnceOneKilledBothReplay) {
  TPipe toA, fromA, toB, fromB;
  const pid_t a = Fork([&] {
    KeptRun(Folder, [&](TProgram& p) {
      if (!StartGame(p)) return false;
      p.RunFor(3000);
      Tell(fromA.Write);
      Await(toA.Read);
      p.RunFor(3000);  // while the other game plays
      Tell(fromA.Write);
      for (;;) pause();  // killed here
    });
  });
  Await(fromA.Read);
  const pid_t b = Fork([&] {
    KeptRun(Folder, [&](TProgram& p) {
      if (!StartGame(p)) return false;
      p.RunFor(3000);
      Tell(fromB.Write);
      Await(toB.Read);
      return ToTheEnd(p, 0);
    });
  });
  Await(fromB.Read);
  Tell(toA.Write);
  Await(fromA.Read);
  kill(a, SIGKILL);
  EXPECT_EQ(Wait(a), 128 + SIGKILL);
  Tell(toB.Write);
  ASSERT_EQ(Wait(b), 0);

  const std::string killed = "last-" + std::to_string(a) + ".wuzrec";
  ASSERT_EQ(FilesIn(Replays()), (std::vector<std::string>{killed, "last.wuzrec"}));
  // Each file holds its own run alone: the other's is complete with its one game, the
  // killed one's decodes up to its last second, six seconds into its game.
  const TRecorded whole = Recorded(Replays() + "/last.wuzrec");
  EXPECT_EQ(whole.Games, 1);
  EXPECT_TRUE(whole.Complete);
  const TRecorded cut = Recorded(Replays() + "/" + killed);
  EXPECT_EQ(cut.Games, 1);
  EXPECT_FALSE(cut.Complete);
  EXPECT_GE(cut.Seconds, 5.0);

  const pid_t c = Fork([&] { KeptRun(Folder, [&](TProgram& p) { return StartGame(p); }); });
  ASSERT_EQ(Wait(c), 0);
  EXPECT_EQ(FilesIn(Replays()), std::vector<std::string>{"last.wuzrec"});
  EXPECT_EQ(Recorded(Replays() + "/last.wuzrec").Games, 1);
}

// Two runs save their entries into one table, one after the other, each having read
// the table before the other's entry was in it: each entry's place file holds the game
// of that entry (the first run's one game, the second's two), and no other place has one.
TEST_F(KeptReplays, PlaceFilesFollowTheTableWhenTwoRunsSave) {
  TPipe toA, fromA, toB, fromB;
  const pid_t a = Fork([&] {
    KeptRun(Folder, [&](TProgram& p) {
      if (!StartGame(p) || !ToTheEnd(p, 55)) return false;
      Tell(fromA.Write);
      Await(toA.Read);
      return SaveName(p, "Ay");
    });
  });
  const pid_t b = Fork([&] {
    KeptRun(Folder, [&](TProgram& p) {
      if (!StartGame(p) || !ToTheEnd(p, 0)) return false;
      if (!StartGame(p) || !ToTheEnd(p, 85)) return false;
      Tell(fromB.Write);
      Await(toB.Read);
      return SaveName(p, "Bee");
    });
  });
  // Both wait at their name entries; the first saves 55 (place 6), then the second 85
  // (place 3), which pushes the first one's entry to place 7.
  Await(fromA.Read);
  Await(fromB.Read);
  Tell(toA.Write);
  ASSERT_EQ(Wait(a), 0);
  Tell(toB.Write);
  ASSERT_EQ(Wait(b), 0);

  std::vector<std::string> places;
  for (const std::string& f : FilesIn(Replays()))
    if (f.rfind("place-", 0) == 0) places.push_back(f);
  EXPECT_EQ(places, (std::vector<std::string>{"place-3.wuzrec", "place-7.wuzrec"}));
  EXPECT_EQ(Recorded(Replays() + "/place-3.wuzrec").Games, 2);
  EXPECT_EQ(Recorded(Replays() + "/place-7.wuzrec").Games, 1);
}

}  // namespace
