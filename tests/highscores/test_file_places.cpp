// What may stand where HIGHSCORE.DAT is expected, and what a save does to it: a named
// pipe, a folder, a socket or a device is never opened for long nor written; a symbolic
// link is saved through (the link stays, its target gets the table, a dangling link's
// target is made); the file keeps its owner, group and permission bits; a damaged or
// foreign file is reported once and kept as a copy before the first save replaces it;
// and a save after another game saved in the same folder keeps that game's entries.
// Only on Linux: pipes, sockets, devices and links in the file's place.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {
std::vector<TRow> OwnRows() {
  std::vector<TRow> rows;
  for (uint32_t i = 0; i < 10; ++i)
    rows.push_back({"Spieler" + std::to_string(i), 5000 - 10 * i, 3});
  return rows;
}

TBootOptions WithFileBytes(std::string bytes) {
  TBootOptions o;
  o.BeforeStart = [bytes] { WriteBytes(bytes); };
  return o;
}

mode_t KindAt(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

bool MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}
}  // namespace

using HighScorePlaces = HighScoreTest;

// Opening a named pipe for reading waits for a writer for ever: the program must not
// even try. Nothing of the kind is ever written, the built-in table stands in memory,
// and the one message names the full path and what is there.
TEST_F(HighScorePlaces, WhatIsNotARegularFileIsNeitherReadNorWritten) {
  const struct {
    const char* What;
    const char* Word;
    std::function<bool()> Make;
    mode_t Kind;
  } cases[] = {
      {"a named pipe", "named pipe", [] { return ::mkfifo(kFile, 0644) == 0; }, S_IFIFO},
      {"a folder", "folder", [] { return ::mkdir(kFile, 0755) == 0; }, S_IFDIR},
      {"a socket", "socket", [] { return MakeSocket(kFile); }, S_IFSOCK},
      {"a link to a device", "device", [] { return ::symlink("/dev/null", kFile) == 0; }, S_IFLNK},
      {"a link to a named pipe", "named pipe",
       [] { return ::mkfifo("pipe", 0644) == 0 && ::symlink("pipe", kFile) == 0; }, S_IFLNK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    bool made = false;
    TBootOptions o;
    o.BeforeStart = [&] { made = c.Make(); };
    TProgram p(o);
    ASSERT_TRUE(made);
    const std::string full = p.Folder() + "/" + kFile;
    EXPECT_TRUE(TableIs(DefaultRows())) << "the built-in table stands in memory";
    ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
    const std::string& e = p.Backend().Errors[0];
    EXPECT_TRUE(Mentions(e, full + ": ")) << e;
    EXPECT_TRUE(Mentions(e, c.Word)) << e;
    EXPECT_EQ(Game.MenuPage, mpMain) << "start-up went on";

    // A new entry is not saved there either, and nothing is made beside it.
    EnterName(p, 9999, "Max");
    ASSERT_EQ(p.Backend().Errors.size(), 2u) << Joined(p.Backend().Errors);
    EXPECT_TRUE(Mentions(p.Backend().Errors[1], full)) << p.Backend().Errors[1];
    EXPECT_EQ(KindAt(kFile), c.Kind);
    for (const std::string& f : FolderFiles())
      EXPECT_TRUE(f == kFile || f == "pipe") << "left beside it: " << f;
  }
}

// A player who keeps the table in a synced folder links it there: saves go to the
// link's target, and the link stays a link.
TEST_F(HighScorePlaces, ASaveGoesThroughASymbolicLinkToItsTarget) {
  const struct {
    const char* What;
    bool TargetExists;
    const char* Link;  // as written into the link
  } cases[] = {
      {"a link to a table", true, "synced/HIGHSCORE.DAT"},
      {"a dangling link", false, "synced/HIGHSCORE.DAT"},
      {"an absolute link through a link", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string own = EncodeFile(OwnRows());
    TBootOptions o;
    o.BeforeStart = [&] {
      ASSERT_EQ(::mkdir("synced", 0755), 0);
      if (c.TargetExists) WriteBytes(own, "synced/HIGHSCORE.DAT");
      std::string link = c.Link;
      if (link.empty()) {  // HIGHSCORE.DAT -> /abs/folder/hop -> synced/HIGHSCORE.DAT
        ASSERT_EQ(::symlink("synced/HIGHSCORE.DAT", "hop"), 0);
        link = FullPath("hop");
      }
      ASSERT_EQ(::symlink(link.c_str(), kFile), 0);
    };
    TProgram p(o);
    EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
    EXPECT_EQ(KindAt(kFile), mode_t(S_IFLNK)) << "the link was replaced at start-up";
    if (c.TargetExists) {
      EXPECT_TRUE(TableIs(OwnRows()));
    } else {
      // The dangling link's target is made, with the built-in table.
      EXPECT_EQ(ReadBytes("synced/HIGHSCORE.DAT"), EncodeFile(DefaultRows()));
    }
    EnterName(p, 9999, "Max");
    EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
    EXPECT_EQ(KindAt(kFile), mode_t(S_IFLNK)) << "the link was replaced by a save";
    const std::string saved = ReadBytes("synced/HIGHSCORE.DAT");
    ASSERT_EQ(saved.size(), 200u);
    EXPECT_EQ(ScoreAt(saved, 1), 9999u);
    // Nothing beside the link or the target but what was there.
    for (const std::string& f : FolderFiles())
      EXPECT_TRUE(f == kFile || f == "synced" || f == "hop") << f;
  }
}

// A save replaces the file with one of the same owner, group and permission bits: in a
// folder several players share, a save by one (or by root) must not lock out the others.
TEST_F(HighScorePlaces, ASaveKeepsTheFilesOwnerGroupAndMode) {
  const bool root = ::geteuid() == 0;
  const uid_t uid = root ? 4321 : ::geteuid();
  const gid_t gid = root ? 8765 : ::getegid();
  for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0660)}) {
    SCOPED_TRACE(mode);
    const std::string own = EncodeFile(OwnRows());
    TBootOptions o;
    o.BeforeStart = [&] {
      WriteBytes(own);
      ASSERT_EQ(::chown(kFile, uid, gid), 0);
      ASSERT_EQ(::chmod(kFile, mode), 0);
    };
    TProgram p(o);
    EnterName(p, 9999, "Max");
    EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
    struct stat st;
    ASSERT_EQ(::stat(kFile, &st), 0);
    EXPECT_EQ(ScoreAt(ReadBytes(), 1), 9999u) << "the save did not happen";
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// A file that does not load, or holds entries no game writes (a name longer than ten, a
// difficulty outside 1..4), is loaded as it is, reported once, and kept as
// HIGHSCORE.DAT.damaged before the first save replaces it; an earlier copy is never
// overwritten, and the very same file is not copied twice.
TEST_F(HighScorePlaces, ADamagedFileIsReportedOnceAndKeptBeforeTheFirstSave) {
  std::string passwd;
  while (passwd.size() < 400)
    passwd += "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/bin/sh\n";
  std::string badMode = EncodeFile(OwnRows());
  badMode[5 * 20 + 16] = 7;
  std::string longName = EncodeFile(OwnRows());
  longName[0] = 11;
  const struct {
    const char* What;
    std::string Bytes;
    const char* Says;
  } cases[] = {
      {"one byte", "x", "holds only 1 of the 200 bytes"},
      {"a password file", passwd, "entry 1 is not one the game writes"},
      {"a difficulty of 7", badMode, "entry 6 is not one the game writes"},
      {"a name of 11 characters", longName, "entry 1 is not one the game writes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TProgram p(WithFileBytes(c.Bytes));
    const std::string full = p.Folder() + "/" + kFile;
    ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
    const std::string& e = p.Backend().Errors[0];
    EXPECT_TRUE(Mentions(e, full + ": ")) << e;
    EXPECT_TRUE(Mentions(e, c.Says)) << e;
    EXPECT_TRUE(Mentions(e, full + ".damaged")) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(ReadBytes(), c.Bytes) << "nothing is written before a save";
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{kFile}) << "no copy before a save";

    // No game beats the scores of a password file; its table is saved all the same.
    auto save = [&p](const std::string& name) {
      if (HighScores[10].Score < 65000) {
        EnterName(p, 65000, name);
      } else {
        SaveHighScores();
      }
    };
    save("Max");
    EXPECT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
    EXPECT_EQ(ReadBytes(kFile + std::string(".damaged")), c.Bytes);
    EXPECT_EQ(ReadBytes().size(), 200u) << "the save did not happen";
    // Later saves of this game copy nothing more.
    save("Moritz");
    EXPECT_EQ(FolderFiles().size(), 2u);
  }
}

TEST_F(HighScorePlaces, AnEarlierCopyIsNeverOverwrittenNorTheSameFileCopiedTwice) {
  TProgram p(WithFileBytes("first"));
  EnterName(p, 9999, "A");
  const std::string copy = kFile + std::string(".damaged");
  EXPECT_EQ(ReadBytes(copy), "first");
  // The game starts again over another damaged file, then over the first one again.
  const std::string again[] = {"second", "first"};
  for (const std::string& bytes : again) {
    WriteBytes(bytes);
    EXPECT_THROW(LoadHighScores(), EInOutError);
    EnterName(p, 9999, "B");
  }
  EXPECT_EQ(ReadBytes(copy), "first");
  EXPECT_EQ(ReadBytes(copy + "-2"), "second");
  EXPECT_EQ(FolderFiles().size(), 3u);
}

// Another game in the same folder saved after this one read the file: the new entry is
// placed into that game's table, so both games' entries are kept, and the table shown
// is the one saved. A save of a file that did not change since it was read is plain.
TEST_F(HighScorePlaces, ASaveAfterAnotherGamesSaveKeepsItsEntries) {
  TProgram p(WithFileBytes(EncodeFile(DefaultRows())));
  // The other game ends first and saves 5000 for "Anna".
  std::vector<TRow> theirs = DefaultRows();
  theirs.insert(theirs.begin(), TRow{"Anna", 5000, 3});
  theirs.pop_back();
  Game.Score = 2000;
  ASSERT_TRUE(CheckHighScore());
  WriteBytes(EncodeFile(theirs));
  p.Type("Max");
  p.HoldKey(VK_RETURN, 30, 90);
  p.RunFor(150);
  EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
  std::vector<TRow> both = theirs;
  both.insert(both.begin() + 1, TRow{"Max", 2000, 2});
  both.pop_back();
  EXPECT_EQ(ReadBytes(), EncodeFile(both));
  EXPECT_TRUE(TableIs(both)) << "the table shown is the one saved";

  // A third game filled the table with better scores meanwhile: this one's entry no
  // longer belongs in it and the file keeps theirs.
  std::vector<TRow> better;
  for (uint32_t i = 0; i < 10; ++i) better.push_back({"Profi" + std::to_string(i), 90000 - i, 4});
  Game.Score = 3000;
  ASSERT_TRUE(CheckHighScore());
  WriteBytes(EncodeFile(better));
  p.Type("Moritz");
  p.HoldKey(VK_RETURN, 30, 90);
  p.RunFor(150);
  EXPECT_EQ(ReadBytes(), EncodeFile(better));
  EXPECT_TRUE(TableIs(better));
}
