// Several games in one folder end at the same moment and save their new entries: every
// entry that belongs in the top ten survives. Each game is a child process running the
// whole program on the headless backend; all of them read the file at start-up, get
// their entry, and press Enter together.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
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
    while (read(startPipe, &c, 1) > 0) {
    }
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
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game's save failed: " << status;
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
