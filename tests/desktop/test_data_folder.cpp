// The data folder: where the user's one is, making it on first use, and the game keeping
// its high-score file there and nowhere else.
// Only on Linux: the desktop's own folders (XDG).
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "highscores/table.h"
#include "platform/core/system/data_folder.h"
#include "platform/core/system/files.h"
#include "state/high_scores.h"
#include "tests/support/program.h"

namespace fs = std::filesystem;

namespace {
std::string PasswdHome() { return getpwuid(getuid())->pw_dir; }

unsigned Mode(const fs::path& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

unsigned CurrentUmask() {
  const mode_t m = umask(0);
  umask(m);
  return unsigned(m);
}

// A fresh folder for one test, left again with the data folder back at the default.
struct TScratch {
  fs::path Dir;
  TScratch() {
    char templ[] = "/tmp/mrwuzzel-data-XXXXXX";
    Dir = mkdtemp(templ);
  }
  ~TScratch() {
    SetDataFolder("");
    std::error_code ec;
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
  }
};
}  // namespace

TEST(DataFolder, UserDataFolderFollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/data", "/home/anna", "/data/mrwuzzel"},
      {"/data//", "/home/anna", "/data/mrwuzzel"},
      {"/", "/home/anna", "/mrwuzzel"},
      {nullptr, "/home/anna", "/home/anna/.local/share/mrwuzzel"},
      {"", "/home/anna/", "/home/anna/.local/share/mrwuzzel"},
      // Relative values are not paths in the XDG sense: ignored, never taken from the
      // current folder.
      {"data", "/home/anna", "/home/anna/.local/share/mrwuzzel"},
      {"~/data", "/home/anna", "/home/anna/.local/share/mrwuzzel"},
      // Nothing is expanded: a value is a path, not a command or a pattern.
      {"/d/$(touch x)/*", "/h", "/d/$(touch x)/*/mrwuzzel"},
      {nullptr, "/h/~user/$HOME", "/h/~user/$HOME/.local/share/mrwuzzel"},
      // No usable HOME: the password database's home.
      {nullptr, nullptr, PasswdHome() + "/.local/share/mrwuzzel"},
      {nullptr, "", PasswdHome() + "/.local/share/mrwuzzel"},
      {nullptr, "relative/home", PasswdHome() + "/.local/share/mrwuzzel"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserDataFolder(c.xdg, c.home), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(DataFolder, TheCurrentFolderByDefault) {
  SetDataFolder("");
  EXPECT_EQ(DataFilePath("HIGHSCORE.DAT"), "HIGHSCORE.DAT");
}

TEST(DataFolder, MadeOnFirstUseForTheUserOnly) {
  TScratch s;
  const fs::path folder = s.Dir / "home/.local/share/mrwuzzel";
  SetDataFolder(folder.string());
  EXPECT_FALSE(fs::exists(folder)) << "choosing a folder must not make it yet";
  EXPECT_EQ(DataFilePath("HIGHSCORE.DAT"), (folder / "HIGHSCORE.DAT").string());
  ASSERT_TRUE(fs::is_directory(folder));
  for (const fs::path& p :
       {s.Dir / "home", s.Dir / "home/.local", s.Dir / "home/.local/share", folder})
    EXPECT_EQ(Mode(p), 0700u & ~CurrentUmask()) << p;
  // A folder that is there is left as it is.
  fs::permissions(folder, fs::perms(0755));
  EXPECT_EQ(DataFilePath("x"), (folder / "x").string());
  EXPECT_EQ(Mode(folder), 0755u);
}

TEST(DataFolder, AFolderThatCannotBeMadeIsNamed) {
  TScratch s;
  std::ofstream(s.Dir / "file") << "x";
  SetDataFolder((s.Dir / "file").string());
  try {
    DataFilePath("HIGHSCORE.DAT");
    ADD_FAILURE() << "a file in the folder's place was taken for a folder";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code, ENOTDIR);
    EXPECT_NE(std::string(e.what()).find((s.Dir / "file").string()), std::string::npos) << e.what();
  }
  SetDataFolder((s.Dir / "file/below").string());
  EXPECT_THROW(DataFilePath("HIGHSCORE.DAT"), EInOutError);
  EXPECT_EQ(fs::file_size(s.Dir / "file"), 1u) << "the file in the way was touched";
}

// The whole game: the first start writes the default table into the chosen folder and
// nothing into the current one; a later start reads it from there.
TEST(DataFolder, TheGameKeepsItsScoresThere) {
  TScratch s;
  const fs::path folder = s.Dir / "scores";
  SetDataFolder(folder.string());
  {
    TProgram p;
    EXPECT_TRUE(p.Backend().Errors.empty()) << p.Backend().Errors[0];
    EXPECT_EQ(fs::file_size(folder / "HIGHSCORE.DAT"), 200u);
    EXPECT_TRUE(fs::is_empty(p.Folder())) << "the current folder got a file";
    HighScores[1].Score = 4242;
    SaveHighScores();
  }
  TProgram p;
  EXPECT_EQ(HighScores[1].Score, 4242u);
  EXPECT_TRUE(fs::is_empty(p.Folder()));
}

// A data folder that cannot be made costs the scores' file, not the start: the built-in
// table is shown, the error names the folder, and nothing is written anywhere else.
TEST(DataFolder, AnUnmakeableFolderIsReportedAndStartUpGoesOn) {
  TScratch s;
  std::ofstream(s.Dir / "file") << "x";
  SetDataFolder((s.Dir / "file/scores").string());
  TProgram p;
  ASSERT_FALSE(p.Backend().Errors.empty());
  EXPECT_NE(p.Backend().Errors[0].find((s.Dir / "file/scores").string()), std::string::npos)
      << p.Backend().Errors[0];
  EXPECT_EQ(HighScores[1].Name.View(), "Zappo");
  EXPECT_TRUE(fs::is_empty(p.Folder()));
}

// A start in a folder the game may not write: the message says how to keep the scores
// elsewhere. Only there, and only for a folder that refuses writing: in a folder the
// user chose, or for a full disk, the hint would not help.
TEST(DataFolder, AnUnwritableCurrentFolderSaysWhereElseScoresGo) {
  const std::string hint = "--xdg-data or --data-dir DIR keeps the scores in another folder";
  struct Case {
    bool chosenFolder;
    int code;
    bool hinted;
  } cases[] = {
      {false, EACCES, true},  {false, EROFS, true},  {false, EPERM, true},
      {false, ENOSPC, false}, {true, EACCES, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.chosenFolder ? " in a chosen folder" : ""));
    TScratch s;
    if (c.chosenFolder) SetDataFolder((s.Dir / "scores").string());
    FileFault = {TFileOp::Create, 1, c.code};
    TProgram p;
    FileFault = {};
    ASSERT_FALSE(p.Backend().Errors.empty());
    const std::string& message = p.Backend().Errors[0];
    EXPECT_NE(message.find(IoErrorText(c.code)), std::string::npos) << message;
    EXPECT_EQ(message.find(hint) != std::string::npos, c.hinted) << message;
    EXPECT_EQ(HighScores[1].Name.View(), "Zappo");
  }
}

// With --xdg-data and a HOME that does not exist, the data folder is the password
// database's home's, and the missing HOME is not made.
TEST(DataFolder, AMissingHomeIsNotMade) {
  TScratch s;
  const fs::path home = s.Dir / "no/such/home";
  const char* oldHome = std::getenv("HOME");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string keptHome = oldHome ? oldHome : "", keptXdg = oldXdg ? oldXdg : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  std::string folder;
  std::string error;
  try {
    folder = UserDataFolder();
  } catch (const std::exception& e) {
    error = e.what();
  }
  oldHome ? setenv("HOME", keptHome.c_str(), 1) : unsetenv("HOME");
  if (oldXdg) setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
  if (fs::is_directory(PasswdHome())) {
    EXPECT_EQ(folder, PasswdHome() + "/.local/share/mrwuzzel") << error;
  } else {
    EXPECT_NE(error.find(home.string() + ") does not exist"), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::exists(s.Dir / "no")) << "the missing HOME was made";
  // The path rules alone still take HOME as it is given.
  EXPECT_EQ(UserDataFolder(nullptr, home.c_str()), (home / ".local/share/mrwuzzel").string());
}

// No home folder at all: the game starts with the built-in table, says why it keeps no
// scores, and writes nothing anywhere; a later save says the same.
TEST(DataFolder, WithoutAnyHomeTheGameStartsAndSaysWhyItKeepsNoScores) {
  TScratch s;
  SetDataFolderUnusable("no home folder: for the test");
  TProgram p;
  ASSERT_FALSE(p.Backend().Errors.empty());
  EXPECT_NE(p.Backend().Errors[0].find("no home folder: for the test"), std::string::npos)
      << p.Backend().Errors[0];
  EXPECT_EQ(HighScores[1].Name.View(), "Zappo");
  EXPECT_TRUE(fs::is_empty(p.Folder()));
  EXPECT_THROW(SaveHighScores(), EInOutError);
  EXPECT_TRUE(fs::is_empty(p.Folder()));
}
