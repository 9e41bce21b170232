// Faults of the high-score file: a save that fails at any step leaves the previous file
// byte for byte and is reported; a file that exists but cannot be opened is never
// replaced. Tests run as root, where permission bits do not stop an open, so the faults
// come from the record files' injection hook; the permission cases run as well when the
// tests do not run as root.
// Only on Linux: changes file modes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "presentation/sound_effects.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/sounds.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {
// A table that differs from the one in the file in every record.
void ChangeEveryEntry() {
  for (int i = 1; i <= 10; ++i) {
    HighScores[i].Name.Assign("Neu" + std::to_string(i));
    HighScores[i].Score += 7;
  }
}

// A file of our own making, so that "left alone" cannot be mistaken for the defaults.
std::vector<TRow> OwnRows() {
  std::vector<TRow> rows = DefaultRows();
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = {"Spieler" + std::to_string(i), uint32_t(5000 - 10 * i), 3};
  return rows;
}
TBootOptions WithOwnFile(const std::string& bytes) {
  TBootOptions o;
  o.BeforeStart = [bytes] { WriteBytes(bytes); };
  return o;
}
}  // namespace

using HighScoreFaults = HighScoreTest;

TEST_F(HighScoreFaults, ASaveThatFailsAtAnyStepLeavesThePreviousFile) {
  // clang-format off
  const struct {
    const char* What;
    TFileOp Op;
    int Nth, Code;
  } cases[] = {
      {"the first write", TFileOp::Write, 1, ENOSPC},
      {"a write in the middle", TFileOp::Write, 5, EIO},
      {"the last write", TFileOp::Write, 10, ENOSPC},
      {"the flush to the disk", TFileOp::Sync, 1, EIO},
      {"the close", TFileOp::Close, 1, EIO},
      {"the rename", TFileOp::Rename, 1, EXDEV},
      {"creating the new file", TFileOp::Create, 1, EROFS},
      {"a write-protected file", TFileOp::Open, 1, EACCES},
  };
  // clang-format on
  for (const auto& c : cases) {
    TProgram p;
    const std::string before = ReadBytes();
    ASSERT_EQ(before.size(), 200u);
    ChangeEveryEntry();
    FileFault = {c.Op, c.Nth, c.Code};
    try {
      SaveHighScores();
      ADD_FAILURE() << c.What << ": the save did not fail";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code, c.Code) << c.What;
      EXPECT_TRUE(Mentions(e.what(), "HIGHSCORE.DAT")) << e.what();
      EXPECT_TRUE(Mentions(e.what(), std::strerror(c.Code))) << e.what();
    }
    EXPECT_EQ(ReadBytes(), before) << c.What;
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{kFile})
        << c.What << ": a new version was left behind";
    // Without the fault the same save goes through.
    FileFault = {};
    SaveHighScores();
    EXPECT_NE(ReadBytes(), before) << c.What;
  }
}

TEST_F(HighScoreFaults, AFailedSaveAtTheEndOfANameEntryIsReportedAndTheGameGoesOn) {
  TProgram p;
  const std::string before = ReadBytes();
  Game.Score = 2000;
  CheckHighScore();
  p.Type("Max");
  p.RunFor(30);
  FileFault = {TFileOp::Write, 3, ENOSPC};  // the disk fills up in the middle of the table
  p.HoldKey(VK_RETURN, 0, 60);
  p.RunFor(100);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_FALSE(HighScores[1].Editing);
  EXPECT_EQ(HighScores[1].Name.View(), "Max");  // still in memory
  EXPECT_EQ(ReadBytes(), before);
  ASSERT_EQ(p.Backend().Errors.size(), 1u);
  EXPECT_TRUE(Mentions(p.Backend().Errors[0], "HIGHSCORE.DAT")) << p.Backend().Errors[0];
  EXPECT_TRUE(Mentions(p.Backend().Errors[0], std::strerror(ENOSPC))) << p.Backend().Errors[0];
  // The loop went on: the menu still works.
  p.ClickItem(1);
  EXPECT_EQ(Game.MenuPage, mpMain);
}

TEST_F(HighScoreFaults, AFileThatExistsButWillNotOpenIsNeverReplaced) {
  const std::string own = EncodeFile(OwnRows());
  TBootOptions o;
  o.BeforeStart = [own] {
    WriteBytes(own);
    FileFault = {TFileOp::Open, 1, EACCES};
  };
  TProgram p(o);
  EXPECT_EQ(ReadBytes(), own);
  EXPECT_TRUE(TableIs(DefaultRows())) << "the defaults stand in memory";
  ASSERT_EQ(p.Backend().Errors.size(), 1u);
  const std::string& e = p.Backend().Errors[0];
  EXPECT_TRUE(Mentions(e, "HIGHSCORE.DAT")) << e;
  EXPECT_TRUE(Mentions(e, std::strerror(EACCES))) << e;
  // Start-up went on after the report.
  EXPECT_EQ(Game.MenuPage, mpMain);
  EXPECT_NE(Sounds[1].Data, nullptr);

  // A name entered later is not saved over the file that was never read.
  Game.Score = 9999;
  CheckHighScore();
  p.Type("Max");
  p.HoldKey(VK_RETURN, 30, 90);
  p.RunFor(150);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_EQ(ReadBytes(), own);
  ASSERT_EQ(p.Backend().Errors.size(), 2u);
  EXPECT_TRUE(Mentions(p.Backend().Errors[1], "HIGHSCORE.DAT")) << p.Backend().Errors[1];
}

TEST_F(HighScoreFaults, AFailedReadLoadsTheEntriesBeforeIt) {
  const std::string own = EncodeFile(OwnRows());
  TBootOptions o;
  o.BeforeStart = [own] {
    WriteBytes(own);
    FileFault = {TFileOp::Read, 4, EIO};
  };
  TProgram p(o);
  const std::vector<TRow> rows = OwnRows();
  EXPECT_TRUE(TableIs({rows[0], rows[1], rows[2]}));
  ASSERT_EQ(p.Backend().Errors.size(), 1u);
  const std::string& e = p.Backend().Errors[0];
  EXPECT_TRUE(Mentions(e, "HIGHSCORE.DAT")) << e;
  EXPECT_TRUE(Mentions(e, std::strerror(EIO))) << e;
  EXPECT_TRUE(Mentions(e, "3 of 10 entries were read")) << e;
  EXPECT_EQ(ReadBytes(), own);
}

TEST_F(HighScoreFaults, NoFileAndNoWayToWriteOneKeepsTheDefaultsInMemory) {
  TBootOptions o;
  o.BeforeStart = [] { FileFault = {TFileOp::Create, 1, EROFS}; };
  TProgram p(o);
  EXPECT_TRUE(TableIs(DefaultRows()));
  EXPECT_TRUE(FolderFiles().empty());
  ASSERT_EQ(p.Backend().Errors.size(), 1u);
  EXPECT_TRUE(Mentions(p.Backend().Errors[0], std::strerror(EROFS))) << p.Backend().Errors[0];
  // There was no file to leave as it was.
  EXPECT_FALSE(Mentions(p.Backend().Errors[0], "left as it was")) << p.Backend().Errors[0];
  EXPECT_TRUE(Mentions(p.Backend().Errors[0], "no file was written")) << p.Backend().Errors[0];
  EXPECT_EQ(Game.MenuPage, mpMain);
}

// The same with real permission bits, which only stop a user other than root.
TEST_F(HighScoreFaults, PermissionBitsWithoutRoot) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens any file; the injected faults above stand in";
  const std::string own = EncodeFile(OwnRows());
  {
    TBootOptions o;
    o.BeforeStart = [own] {
      WriteBytes(own);
      chmod(kFile, 0);
    };
    TProgram p(o);
    EXPECT_TRUE(TableIs(DefaultRows()));
    ASSERT_EQ(p.Backend().Errors.size(), 1u);
    EXPECT_TRUE(Mentions(p.Backend().Errors[0], std::strerror(EACCES))) << p.Backend().Errors[0];
    chmod(kFile, 0644);
    EXPECT_EQ(ReadBytes(), own);
  }
  {
    // Write-protected: it loads, but a save leaves it alone.
    TBootOptions o;
    o.BeforeStart = [own] {
      WriteBytes(own);
      chmod(kFile, 0444);
    };
    TProgram p(o);
    EXPECT_TRUE(TableIs(OwnRows()));
    ChangeEveryEntry();
    EXPECT_THROW(SaveHighScores(), EInOutError);
    EXPECT_EQ(ReadBytes(), own);
  }
  {
    // A read-only folder: no new version can be made beside the file, which may be
    // written: it is rewritten in place, and nothing is made beside it.
    TProgram p(WithOwnFile(own));
    chmod(".", 0555);
    ChangeEveryEntry();
    EXPECT_NO_THROW(SaveHighScores());
    chmod(".", 0755);
    EXPECT_NE(ReadBytes(), own);
    EXPECT_EQ(ReadBytes().size(), 200u);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{kFile});
  }
}
