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
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "menus/menu_pages.h"
#include "platform/core/system/data_folder.h"
#include "platform/core/system/files.h"
#include "platform/core/replay/recording_backend.h"
#include "platform/core/replay/replay_file.h"
#include "platform/core/replay/replay_stream.h"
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
  // The file the run writes while it runs.
  static std::string LiveName() { return "last-" + std::to_string(ProcessId()) + ".wuzrec"; }
  std::string Live() const { return Folder + "/" + LiveName(); }
  std::vector<std::string> FilesKept() const {
    std::vector<std::string> names;
    // .places is the keeper's note of which entry each place file belongs to.
    for (const auto& e : std::filesystem::directory_iterator(Folder))
      if (e.path().filename() != ".places") names.push_back(e.path().filename().string());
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
  // The run's own file is written live from the first game on.
  const auto growing = ReadFile(Live());
  ASSERT_TRUE(growing);
  EXPECT_EQ(GamesIn(*growing), 1);
  EXPECT_EQ(FilesKept(), std::vector<std::string>{LiveName()});

  PlayGame(55);  // place 6
  ASSERT_EQ(HighScores[6].Score, 55u);
  PlayGame(5);   // below the tenth
  EXPECT_EQ(FilesKept(), (std::vector<std::string>{LiveName(), "place-6.wuzrec"}));

  // The entry's recording is complete, as far as its game: the run's first two games.
  bool complete = false;
  EXPECT_EQ(GamesIn(*ReadFile(Place(6)), &complete), 2);
  EXPECT_TRUE(complete);
  // The run's file grows with the run and holds all three.
  complete = true;
  EXPECT_EQ(GamesIn(*ReadFile(Live()), &complete), 3);
  EXPECT_FALSE(complete);
  // At the run's end it is complete, as last.wuzrec.
  EndRecording(*Recorder);
  EXPECT_EQ(GamesIn(*ReadFile(Last()), &complete), 3);
  EXPECT_TRUE(complete);
  EXPECT_EQ(FilesKept(), (std::vector<std::string>{"last.wuzrec", "place-6.wuzrec"}));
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
            (std::vector<std::string>{LiveName(), "place-3.wuzrec", "place-7.wuzrec"}));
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
  EXPECT_EQ(FilesKept(), (std::vector<std::string>{LiveName(), "place-7.wuzrec"}));
  EXPECT_EQ(GamesIn(*ReadFile(Place(7))), 1);
}

#ifndef _WIN32
// In a data folder everyone may write with the sticky bit (as /tmp), the replays folder
// and every file in it follow the rule of the table's file: a link is followed only when
// it is the player's own (or the folder owner's), and another user's folder is not
// written into. A refused folder costs one line; the game is played all the same and
// nothing is written through the link. The other user is a child process that becomes
// them (the tests run as root); without root this test skips.
TEST_F(ReplayKeeper, TheReplaysFolderAndItsFilesFollowTheLinkRule) {
  constexpr uid_t kStranger = 4300;
  if (::geteuid() != 0 || highscore_test::AsUser(kStranger, kStranger, [] { return 0; }) != 0)
    GTEST_SKIP() << "needs root to play another user";
  auto as = [](const std::function<bool()>& body) {
    return highscore_test::AsUser(kStranger, kStranger, [&] { return body() ? 0 : 1; }) == 0;
  };
  // The player's file that a link may lead to, and a folder of the stranger's that the
  // player may write.
  auto secretAndTheirs = [as] {
    return ::mkdir("private", 0700) == 0 &&
           (highscore_test::WriteBytes("secret bytes", "private/secret"), true) &&
           as([] { return ::mkdir("theirs", 0777) == 0 && ::chmod("theirs", 0777) == 0; });
  };
  const struct {
    const char* What;
    std::function<bool()> Make;  // in the sticky data folder, after secretAndTheirs
    bool Kept;                   // the recordings are kept (through the player's link)
    const char* Recording;       // where last.wuzrec then is
    const char* Link = nullptr;  // the player's link, which stays
  } cases[] = {
      {"another user's replays link to their folder, with their link to the player's file",
       [as] {
         return as([] {
           return ::symlink("theirs", "replays") == 0 &&
                  ::symlink("../private/secret", "theirs/last.wuzrec") == 0;
         });
       },
       false, nullptr},
      {"another user's replays folder, with their link to the player's file",
       [as] {
         return as([] {
           return ::mkdir("replays", 0777) == 0 && ::chmod("replays", 0777) == 0 &&
                  ::symlink("../private/secret", "replays/last.wuzrec") == 0;
         });
       },
       false, nullptr},
      {"another user's link in the player's own replays folder open to all",
       [as] {
         return ::mkdir("replays", 01777) == 0 && ::chmod("replays", 01777) == 0 &&
                as([] { return ::symlink("../private/secret", "replays/last.wuzrec") == 0; });
       },
       true, nullptr},
      {"the player's own replays link to a folder of the player's",
       [] { return ::mkdir("mine", 0700) == 0 && ::symlink("mine", "replays") == 0; }, true,
       "mine/last.wuzrec", "replays"},
      {"the player's own link in the replays folder",
       [] {
         return ::mkdir("replays", 0700) == 0 && ::mkdir("kept", 0700) == 0 &&
                ::symlink("../kept/last.wuzrec", "replays/last.wuzrec") == 0;
       },
       true, "kept/last.wuzrec", "replays/last.wuzrec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    bool made = false;
    TBootOptions options;
    options.BeforeStart = [&] {
      highscore_test::WriteBytes(EncodeFile(LowTable()));
      made = ::chmod(".", 01777) == 0 && secretAndTheirs() && c.Make();
    };
    options.WrapBackend = [this](std::unique_ptr<TBackend> b) -> std::unique_ptr<TBackend> {
      auto r = StartRecording(std::move(b), "", true);
      Recorder = r.get();
      return r;
    };
    testing::internal::CaptureStderr();
    P.emplace(options);
    P->ClickItem(8);  // Einstellungen
    P->ClickItem(7);  // extrem
    P->ClickItem(9);  // zurück
    PlayGame(55);
    EndRecording(*Recorder);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made);
    EXPECT_EQ(ReadFile("private/secret"), "secret bytes") << "written through a stranger's link";
    for (const auto& e : std::filesystem::directory_iterator("theirs"))
      EXPECT_TRUE(e.is_symlink()) << "written into a stranger's folder: " << e.path();
    std::error_code ec;
    if (!c.Kept) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_TRUE(err.find("another user") != std::string::npos) << err;
      EXPECT_EQ(HighScores[6].Score, 55u) << "the game went on and saved its entry";
    } else if (c.Recording) {
      EXPECT_TRUE(err.empty()) << err;
      EXPECT_EQ(GamesIn(ReadFile(c.Recording).value_or("")), 1) << "not kept through the link";
      EXPECT_TRUE(std::filesystem::is_symlink(c.Link, ec)) << c.Link;
    } else {
      // The folder is the player's: the run's recording is kept, the stranger's link in
      // last.wuzrec's place is refused when the run ends.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_TRUE(err.find("symbolic link of another user") != std::string::npos) << err;
      EXPECT_TRUE(std::filesystem::is_symlink("replays/last.wuzrec", ec));
      EXPECT_EQ(GamesIn(ReadFile("replays/place-6.wuzrec").value_or("")), 1);
    }
    P.reset();
  }
}

#endif

// A game that keeps no recordings saves into the table while this one runs and moves an
// entry that has a recording: the file follows the entry where this game's save puts it,
// from where the file was, not from where the other game put the entry.
TEST_F(ReplayKeeper, ASaveOfAGameThatKeepsNoRecordingsLeavesTheFilesInLine) {
  Boot(true);
  PlayGame(55);  // place 6
  const auto first = ReadFile(Place(6));
  ASSERT_TRUE(first);
  PlayGame(85, [] {
    std::vector<TRow> rows = LowTable();
    rows.insert(rows.begin() + 5, TRow{"Rec", 55, 4});
    rows.insert(rows.begin() + 1, TRow{"Other", 95, 4});
    rows.resize(10);
    highscore_test::WriteBytes(EncodeFile(rows));
  });
  ASSERT_EQ(HighScores[4].Score, 85u);
  ASSERT_EQ(HighScores[8].Score, 55u);
  EXPECT_EQ(FilesKept(),
            (std::vector<std::string>{LiveName(), "place-4.wuzrec", "place-8.wuzrec"}));
  EXPECT_EQ(ReadFile(Place(8)), first);
  EXPECT_EQ(GamesIn(*ReadFile(Place(4))), 2);
}

TEST_F(ReplayKeeper, WithoutAKeeperNothingIsWritten) {
  Boot(false);
  PlayGame(55);
  ASSERT_EQ(HighScores[6].Score, 55u);
  EXPECT_TRUE(FilesKept().empty());
}

}  // namespace

namespace {
// The system's folder for temporary files, for this process: TMPDIR, or on Windows TMP.
void SetTempFolder(const std::string& folder) {
#ifdef _WIN32
  _putenv_s("TMP", folder.c_str());  // "" removes it
#else
  if (folder.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", folder.c_str(), 1);
#endif
}

// A replay of a recording that found HIGHSCORE.DAT unreadable at start-up (a folder, or a
// file larger than any table) plays with a folder in that file's place in its temporary
// folder; when the replay ends, nothing of it is left in the temporary folder.
TEST(ReplayFolder, AReplayOfAnUnreadableTableLeavesNoTemporaryFolder) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("mrwuzzel-replay-test-" + std::to_string(ProcessId()));
  std::filesystem::remove_all(folder);
  const std::filesystem::path tmp = folder / "tmp";
  std::filesystem::create_directories(tmp);
#ifdef _WIN32
  const char* kept = std::getenv("TMP");
#else
  const char* kept = std::getenv("TMPDIR");
#endif
  const std::string keptTmp = kept ? kept : "";
  const auto oldFolder = std::filesystem::current_path();
  const struct {
    const char* What;
    std::function<void()> Make;
  } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("HIGHSCORE.DAT"); }},
      {"70,000 bytes", [] { highscore_test::WriteBytes(std::string(70'000, 'x')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::filesystem::path data = folder / "data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directory(data);
    std::filesystem::current_path(data);
    c.Make();
    TReplayHeader header = StartConditions();
    std::filesystem::current_path(oldFolder);
    TReplayStreamWriter stream;
    TReplayEntry now;
    now.Call = TReplayCall::Now;
    now.Value = 1000;
    stream.Add(now);
    header.StartClock = 1000;
    TReplayWriter writer(header);
    writer.AddChunk(stream.Take());
    writer.Finish();
    const std::string recording = (folder / "rec.wuzrec").string();
    highscore_test::WriteBytes(writer.Bytes(), recording);
    SetTempFolder(tmp.string());
    {
      TReplaySetup setup(recording);
      setup.Apply();
      EXPECT_FALSE(std::filesystem::is_empty(tmp)) << "no temporary folder was made";
    }
    SetDataFolder("");
    SetTempFolder(keptTmp);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp))
      left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left[0];
  }
  std::filesystem::remove_all(folder);
}
}  // namespace
