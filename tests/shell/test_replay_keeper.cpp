// The recordings kept beside the table: last.wuzrec from the first game on, and one
// place-N.wuzrec for every entry of the top ten that a game of this run made, moved
// along as entries above it push it down; entries of other games get none.
//
// The program runs on the headless backend under a recorder as --xdg-data sets it up.
// Each game is played to its end with the hero standing on "extrem" (the ghosts catch
// it three times); the score it ends with is set once it runs, so the table's outcome
// is exact.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "menus/menu_pages.h"
#include "platform/core/recording_backend.h"
#include "platform/core/replay_file.h"
#include "platform/core/replay_stream.h"
#include "shell/recordings.h"
#include "shell/replay_keeper.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

namespace {

using highscore_test::EncodeFile;
using highscore_test::TRow;

// A low table: 100, 90, ..., 10, all "leicht".
std::vector<TRow> LowTable() {
  std::vector<TRow> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back({"Low" + std::to_string(i + 1), uint32_t(100 - 10 * i), 1});
  return rows;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The games a recording holds (its GameStart marks), or -1 when it does not decode.
int GamesIn(const std::string& bytes, bool* complete = nullptr) {
  try {
    const TReplayContents c = DecodeReplay(bytes, "recording");
    if (complete) *complete = c.Complete;
    int games = 0;
    for (TReplayStreamReader r(c.Stream); !r.AtEnd();) {
      const TReplayEntry e = r.Next();
      games += e.Call == TReplayCall::Mark && e.Value == uint64_t(TReplayMark::GameStart);
    }
    return games;
  } catch (const std::exception&) {
    return -1;
  }
}

class ReplayKeeper : public ::testing::Test {
 protected:
  // keep: the keeper writes into the test folder's replays/.
  void Boot(bool keep) {
    TBootOptions options;
    options.BeforeStart = [] { highscore_test::WriteBytes(EncodeFile(LowTable())); };
    options.WrapBackend = [this](std::unique_ptr<TBackend> b) -> std::unique_ptr<TBackend> {
      auto r = StartRecording(std::move(b), "", false);
      Recorder = r.get();
      return r;
    };
    P.emplace(options);
    Folder = P->Folder() + "/replays";
    std::filesystem::create_directory(Folder);
    if (keep) KeepReplaysIn(Recorder, Folder);
    P->ClickItem(8);  // Einstellungen
    P->ClickItem(7);  // extrem
    P->ClickItem(9);  // zurück
  }
  void TearDown() override {
    KeepReplaysIn(nullptr, "");
    P.reset();
  }

  // One game from the main menu to its end, ending with score; an entry into the table
  // gets a name. duringGame runs once the game is on.
  void PlayGame(uint16_t score, const std::function<void()>& duringGame = {}) {
    ASSERT_EQ(Game.MenuPage, mpMain);
    P->ClickItem(4);  // neues Spiel
    ASSERT_TRUE(P->RunUntilTrue([] { return Game.Running; }));
    Game.Score = score;
    if (duringGame) duringGame();
    const auto over = [] {
      return Form1->Edit1->Enabled() || (!Game.Running && !Game.Busy && Game.MenuPage == mpMain);
    };
    ASSERT_TRUE(P->RunUntilTrue(over, 600'000));
    if (Form1->Edit1->Enabled()) {
      P->Type("Rec");
      P->PressKey(VK_RETURN);
      P->RunFor(30);
      P->ReleaseKey(VK_RETURN);
      ASSERT_TRUE(P->RunUntilTrue([] { return !Form1->Edit1->Enabled(); }));
      P->RunFor(100);
      P->ClickItem(1);  // from the table back to the main menu
      ASSERT_TRUE(P->RunUntilTrue([] { return Game.MenuPage == mpMain && !Game.Busy; }));
    }
    P->RunFor(200);
  }

  std::string Place(int n) const { return Folder + "/place-" + std::to_string(n) + ".wuzrec"; }
  std::string Last() const { return Folder + "/last.wuzrec"; }
  std::vector<std::string> FilesKept() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::optional<TProgram> P;
  TRecordingBackend* Recorder = nullptr;
  std::string Folder;
};

TEST_F(ReplayKeeper, KeepsTheLastGameAndTheGameOfItsEntry) {
  Boot(true);
  PlayGame(0);
  // last.wuzrec is written live from the first game on.
  const auto growing = ReadFile(Last());
  ASSERT_TRUE(growing);
  EXPECT_EQ(GamesIn(*growing), 1);
  EXPECT_EQ(FilesKept(), std::vector<std::string>{"last.wuzrec"});

  PlayGame(55);  // place 6
  ASSERT_EQ(HighScores[6].Score, 55u);
  PlayGame(5);   // below the tenth
  EXPECT_EQ(FilesKept(), (std::vector<std::string>{"last.wuzrec", "place-6.wuzrec"}));

  // The entry's recording is complete, as far as its game: the run's first two games.
  bool complete = false;
  EXPECT_EQ(GamesIn(*ReadFile(Place(6)), &complete), 2);
  EXPECT_TRUE(complete);
  // The last one grows with the run and holds all three.
  complete = true;
  EXPECT_EQ(GamesIn(*ReadFile(Last()), &complete), 3);
  EXPECT_FALSE(complete);
  EndRecording(*Recorder);
  EXPECT_EQ(GamesIn(*ReadFile(Last()), &complete), 3);
  EXPECT_TRUE(complete);
}

TEST_F(ReplayKeeper, AnEntryAboveMovesTheRecordingsBelowItDown) {
  Boot(true);
  PlayGame(55);  // place 6
  const auto first = ReadFile(Place(6));
  ASSERT_TRUE(first);
  PlayGame(85);  // place 3: 80, 70, 60 and the first entry move down by one
  ASSERT_EQ(HighScores[3].Score, 85u);
  ASSERT_EQ(HighScores[7].Score, 55u);
  EXPECT_EQ(FilesKept(),
            (std::vector<std::string>{"last.wuzrec", "place-3.wuzrec", "place-7.wuzrec"}));
  EXPECT_EQ(ReadFile(Place(7)), first);
  EXPECT_EQ(GamesIn(*ReadFile(Place(3))), 2);
}

TEST_F(ReplayKeeper, AnEntryAnotherGameSavedGetsNoRecording) {
  Boot(true);
  // While this game runs, another one saves 95, also on "extrem", into the same file: the
  // table saved after our entry is the merged one, with the other game's entry at place 2.
  PlayGame(55, [] {
    std::vector<TRow> rows = LowTable();
    rows.insert(rows.begin() + 1, TRow{"Other", 95, 4});
    rows.pop_back();
    highscore_test::WriteBytes(EncodeFile(rows));
  });
  ASSERT_EQ(HighScores[2].Score, 95u);
  ASSERT_EQ(HighScores[7].Score, 55u);
  EXPECT_EQ(FilesKept(), (std::vector<std::string>{"last.wuzrec", "place-7.wuzrec"}));
  EXPECT_EQ(GamesIn(*ReadFile(Place(7))), 1);
}

TEST_F(ReplayKeeper, WithoutAKeeperNothingIsWritten) {
  Boot(false);
  PlayGame(55);
  ASSERT_EQ(HighScores[6].Score, 55u);
  EXPECT_TRUE(FilesKept().empty());
}

}  // namespace
