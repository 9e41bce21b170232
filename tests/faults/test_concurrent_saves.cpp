// Several games in one folder end at the same moment and save their new entries: every
// entry that belongs in the top ten survives. Each game is a child process running the
// whole program on the headless backend; all of them read the file at start-up, get
// their entry, and press Enter together.
// Only on Linux: forks the games.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "platform/core/system/temp_folder.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {

// In the child: starts in folder, enters name with score, waits for the start signal
// (the pipe closing), presses Enter. Exit code 0 when the save went through silently.
[[noreturn]] void SavingGame(const std::string& folder, int startPipe, const std::string& name,
                             uint16_t score) {
  int code = 0;
  {
    TBootOptions o;
    o.BeforeStart = [folder] { std::filesystem::current_path(folder); };
    TProgram p(o);
    Game.Score = score;
    if (!CheckHighScore()) code = 2;
    p.Type(name);
    char c;
    while (read(startPipe, &c, 1) > 0) {}
    p.HoldKey(VK_RETURN, 0, 60);
    p.RunFor(100);
    if (!p.Backend().Errors.empty()) code = 3;
  }
  _exit(code);
}

}  // namespace

TEST(ConcurrentSaves, KGamesSavingAtOnceKeepEveryEntryThatBelongs) {
  constexpr int kGames = 8, kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    char templ[] = "/tmp/mrwuzzel-concurrent-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string folder = templ;
    WriteBytes(EncodeFile(DefaultRows()), folder + "/" + kFile);

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> games;
    std::vector<TRow> expected;
    for (int g = 0; g < kGames; ++g) {
      const std::string name = "Spieler" + std::to_string(g);
      const uint16_t score = uint16_t(2000 + 10 * g);
      expected.push_back({name, score, 2});
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(start[1]);
        SavingGame(folder, start[0], name, score);
      }
      games.push_back(pid);
    }
    close(start[0]);
    usleep(200'000);  // all have started and read the file, most likely; not required
    close(start[1]);  // go
    for (pid_t pid : games) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a game's save failed: " << status;
    }
    // The eight new entries by score, then the two best of the old table.
    std::vector<TRow> table(expected.rbegin(), expected.rend());
    table.push_back(DefaultRows()[0]);
    table.push_back(DefaultRows()[1]);
    EXPECT_EQ(ReadBytes(folder + "/" + kFile), EncodeFile(table));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename() != kFile) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    std::filesystem::remove_all(folder);
  }
}

namespace {
uint64_t RealMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1'000'000;
}

// A child that takes hold(), says so on the pipe, and keeps it until the test closes the
// other pipe (or for holdMs when that is not 0); as the user uid when that is not 0.
struct THolder {
  pid_t Pid = -1;
  int Release = -1;
  THolder(uid_t uid, const std::function<bool()>& hold, int holdMs = 0) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      close(ready[0]);
      close(release[1]);
      if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
        _exit(77);
      if (!hold()) _exit(1);
      (void)!write(ready[1], "r", 1);
      if (holdMs > 0) {
        usleep(useconds_t(holdMs) * 1000);
        _exit(0);
      }
      char c;
      while (read(release[0], &c, 1) > 0) {}
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    Release = release[1];
    char c;
    if (read(ready[0], &c, 1) != 1) Stop();
    close(ready[0]);
  }
  bool Holding() const { return Pid > 0 && Release >= 0; }
  void Stop() {
    if (Release >= 0) close(Release);
    Release = -1;
    if (Pid > 0) waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  ~THolder() { Stop(); }
};

// What a stranger who may read the folder and the file can lock: the folder and the file
// with flock, and a read lock on the file.
bool StrangersLocks(const std::string& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  const int file = open((folder + "/" + kFile).c_str(), O_RDONLY);
  struct flock l = {};
  l.l_type = F_RDLCK;
  l.l_whence = SEEK_SET;
  return dir >= 0 && file >= 0 && flock(dir, LOCK_EX) == 0 && flock(file, LOCK_EX) == 0 &&
         fcntl(file, F_SETLK, &l) == 0;
}
}  // namespace

// A stranger holds every lock a reader can take while two games save at once: neither
// waits for it, and both entries are kept, every time.
TEST(ConcurrentSaves, AStrangersLocksNeitherDelayASaveNorLoseAnEntry) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  constexpr int kTrials = 20;
  int kept = 0;
  uint64_t slowest = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    char templ[] = "/tmp/mrwuzzel-stranger-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string folder = templ;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    WriteBytes(EncodeFile(DefaultRows()), folder + "/" + kFile);
    THolder stranger(4300, [&] { return StrangersLocks(folder); });
    ASSERT_TRUE(stranger.Holding());

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> games;
    for (int g = 0; g < 2; ++g) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(start[1]);
        SavingGame(folder, start[0], "Spieler" + std::to_string(g), uint16_t(2000 + 10 * g));
      }
      games.push_back(pid);
    }
    close(start[0]);
    usleep(200'000);  // both have started, most likely; not required
    const uint64_t go = RealMs();
    close(start[1]);
    for (pid_t pid : games) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a game's save failed: " << status;
    }
    slowest = std::max(slowest, RealMs() - go);
    std::vector<TRow> table = {{"Spieler1", 2010, 2}, {"Spieler0", 2000, 2}};
    for (int i = 0; i < 8; ++i) table.push_back(DefaultRows()[size_t(i)]);
    const bool both = ReadBytes(folder + "/" + kFile) == EncodeFile(table);
    EXPECT_TRUE(both) << "an entry was lost";
    kept += both;
    stranger.Stop();
    std::filesystem::remove_all(folder);
  }
  std::printf(
      "stranger's locks: both entries kept in %d of %d trials; the slowest pair of saves "
      "took %llu ms\n",
      kept, kTrials, static_cast<unsigned long long>(slowest));
}

// While a save waits for another game's lock, the window keeps painting and answering:
// the wait hands the window its turn at least every 100 ms and never asks it to wait
// longer than that. A stranger's read lock is not waited for at all.
TEST(SaveLock, AWaitHandsTheWindowItsTurnAndAStrangersReadLockIsNotWaitedFor) {
  char templ[] = "/tmp/mrwuzzel-lockwait-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string folder = templ, file = folder + "/" + kFile;
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  WriteBytes(EncodeFile(DefaultRows()), file);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  auto writeLock = [file] {
    const int fd = open(file.c_str(), O_WRONLY);
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    return fd >= 0 && fcntl(fd, F_OFD_SETLK, &l) == 0;
  };
  auto ownLock = [file] {
    static TSaveLock* held = nullptr;  // kept until the child ends
    held = new TSaveLock(file, {});
    return held->OwnHeld();
  };
  const struct {
    const char* What;
    std::function<bool()> Hold;
    bool Waited;
  } cases[] = {
      {"another game of the player's saving", ownLock, true},
      {"another player's game writing the file", writeLock, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    THolder other(0, c.Hold, 400);
    ASSERT_TRUE(other.Holding());
    std::vector<uint64_t> turns;  // when the window got its turn, and when it gave it back
    uint32_t longest = 0;
    const uint64_t start = RealMs();
    TSaveLock lock(file, [&](uint32_t ms) {
      longest = std::max(longest, ms);
      turns.push_back(RealMs());
      usleep(ms * 1000);  // as a window with nothing to do waits for its events
      turns.push_back(RealMs());
    });
    const uint64_t end = RealMs();
    EXPECT_TRUE(lock.OwnHeld() && lock.FileHeld())
        << "the lock was not taken after the other let go";
    EXPECT_GE(lock.WaitedMs(), 100u) << "it did not wait for the other game";
    ASSERT_FALSE(turns.empty());
    EXPECT_LE(longest, 100u);
    uint64_t gap = turns.front() - start;
    for (size_t i = 1; i + 1 < turns.size(); i += 2) gap = std::max(gap, turns[i + 1] - turns[i]);
    gap = std::max(gap, end - turns.back());
    // Each turn asks for at most 100 ms (above); the real gaps between turns are
    // microseconds of lock attempts, but a loaded machine may stall any process for a
    // while, so the bound only has to tell a wait that hands out turns from one that
    // holds the window for the other game's whole 400 ms.
    EXPECT_LT(gap, 300u) << "the window went without its turn for " << gap << " ms";
  }
  if (geteuid() == 0) {
    THolder stranger(4300, [file] {
      const int fd = open(file.c_str(), O_RDONLY);
      struct flock l = {};
      l.l_type = F_RDLCK;
      l.l_whence = SEEK_SET;
      return fd >= 0 && fcntl(fd, F_SETLK, &l) == 0;
    });
    ASSERT_TRUE(stranger.Holding());
    int turns = 0;
    TSaveLock lock(file, [&](uint32_t) { ++turns; });
    EXPECT_EQ(turns, 0) << "a stranger's read lock was waited for";
    EXPECT_TRUE(lock.OwnHeld());
    EXPECT_FALSE(lock.FileHeld());
  }
  std::filesystem::remove_all(folder);
}

// The game itself: while its save waits for another game of the player's, the event
// loop goes on (a scheduled event is handled before the save is through), and the save
// follows once the other lets go.
TEST(SaveLock, TheGameGoesOnWhileItsSaveWaits) {
  TProgram p;
  const std::string before = ReadBytes();
  const std::string file = p.Folder() + "/" + kFile;
  // The other game lets go only once the scheduled event has been handled: a hold of a
  // fixed real time could be over before the save even began on a loaded machine.
  THolder other(0, [file] { return (new TSaveLock(file, {}))->OwnHeld(); });
  ASSERT_TRUE(other.Holding());
  Game.Score = 2000;
  ASSERT_TRUE(CheckHighScore());
  p.Type("Max");
  p.HoldKey(VK_RETURN, 30, 90);
  bool handledDuringTheSave = false;
  p.After(200, [&] {
    handledDuringTheSave = !Form1->Edit1->Enabled() && ReadBytes() == before;
    other.Stop();
  });
  p.RunFor(400);
  EXPECT_TRUE(handledDuringTheSave) << "nothing was handled while the save waited";
  EXPECT_TRUE(p.Backend().Errors.empty());
  EXPECT_EQ(ScoreAt(ReadBytes(), 1), 2000u) << "the save did not follow";
}

namespace {
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

// The own locks' files do not pile up in the runtime folder: each save removes its own
// as it lets go, and the next save removes those that killed games left, which nobody
// holds; one that another game holds stays, and a link with a lock's name is neither
// followed nor removed. A replay's save, in its private folder, takes no lock at all.
TEST(SaveLock, LockFilesDoNotPileUp) {
  char templ[] = "/tmp/mrwuzzel-runtime-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string runtime = templ;
  const char* old = getenv("XDG_RUNTIME_DIR");
  const std::string kept = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string left = runtime + "/mrwuzzel-save-0123456789abcdef.lock";
  const std::string link = runtime + "/mrwuzzel-save-fedcba9876543210.lock";
  const std::string outside = runtime + ".outside";
  WriteBytes("outside", outside);
  WriteBytes("", left);
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);

  // Another game holds the lock of its file while this one saves twice.
  int held[2], done[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t other = fork();
  if (other == 0) {
    close(done[1]);
    {
      TSaveLock lock(runtime + ".other/HIGHSCORE.DAT", {});
      char c = lock.OwnHeld() ? 'y' : 'n';
      (void)!write(held[1], &c, 1);
      while (read(done[0], &c, 1) > 0) {}
    }
    _exit(0);
  }
  close(done[0]);
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  for (const char* file : {"/a/HIGHSCORE.DAT", "/b/HIGHSCORE.DAT"}) {
    TSaveLock lock(runtime + file, {});
    EXPECT_TRUE(lock.OwnHeld());
  }
  // The other game's lock and the link stay.
  const std::vector<std::string> during = NamesIn(runtime);
  EXPECT_EQ(during.size(), 2u);
  EXPECT_TRUE(std::find(during.begin(), during.end(), "mrwuzzel-save-fedcba9876543210.lock") !=
              during.end());
  close(done[1]);
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_EQ(NamesIn(runtime), std::vector<std::string>{"mrwuzzel-save-fedcba9876543210.lock"});
  EXPECT_EQ(ReadBytes(outside), "outside");

  const std::string replay = MakeTempFolder();
  {
    TSaveLock lock(replay + "/HIGHSCORE.DAT", {});
    EXPECT_FALSE(lock.OwnHeld());
  }
  RemoveTempFolder(replay);
  EXPECT_EQ(NamesIn(runtime), std::vector<std::string>{"mrwuzzel-save-fedcba9876543210.lock"});

  if (old)
    setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(runtime);
  std::filesystem::remove(outside);
}
