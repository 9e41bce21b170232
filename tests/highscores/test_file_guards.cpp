// The high-score file where other users can reach it: a link another user planted in a
// folder everyone may write is never followed (not at start-up, not when it was swapped
// in just before a save), the player's own link is; shared score folders are saved into
// in place; and the .damaged copy is never opened through a link and is named as made.
// The other users are played by child processes that become them (the tests run as
// root, who would hide what permissions do); without root these tests skip.
// Only on Linux: other users' links, and forks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {
constexpr uid_t kStranger = 4300, kPlayer = 4242;

std::vector<TRow> OwnRows() {
  std::vector<TRow> rows;
  for (uint32_t i = 0; i < 10; ++i)
    rows.push_back({"Geheim" + std::to_string(i), 7000 - 10 * i, 4});
  return rows;
}

mode_t KindAt(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

bool CanBecomeOthers() {
  return ::geteuid() == 0 && AsUser(kStranger, kStranger, [] { return 0; }) == 0;
}

// A symbolic link made by another user.
bool LinkAs(uid_t uid, const char* target, const char* link) {
  return AsUser(uid, uid, [=] { return ::symlink(target, link) == 0 ? 0 : 1; }) == 0;
}

// The file a link may lead to: the player's (root's) own, readable by nobody else.
const std::string kSecretBytes = EncodeFile(OwnRows());
void MakeSecret() {
  ASSERT_EQ(::mkdir("private", 0700), 0);
  WriteBytes(kSecretBytes, "private/secret");
  ASSERT_EQ(::chmod("private/secret", 0600), 0);
}
}  // namespace

using HighScoreGuards = HighScoreTest;

// In a folder everyone may write with the sticky bit (as /tmp), a link is followed only
// when it is the player's own or the folder owner's, as the system's own protection of
// such folders does, whether or not it is switched on.
TEST_F(HighScoreGuards, ALinkInAStickyWorldWritableFolderIsFollowedOnlyWhenItMayBe) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to play another user";
  const struct {
    const char* What;
    std::function<bool()> Make;  // in the sticky folder, with private/secret there
    bool Followed;
    const char* Target;  // what the link leads to
  } cases[] = {
      {"another user's link to a file of the player's",
       [] { return LinkAs(kStranger, "private/secret", kFile); }, false, "private/secret"},
      {"another user's dangling link", [] { return LinkAs(kStranger, "private/new", kFile); },
       false, "private/new"},
      {"another user's link to the player's own link",
       [] { return ::symlink("private/secret", "mine") == 0 && LinkAs(kStranger, "mine", kFile); },
       false, "private/secret"},
      {"the player's own link", [] { return ::symlink("private/secret", kFile) == 0; }, true,
       "private/secret"},
      {"a link of the folder's owner",
       [] {
         return ::chown(".", kStranger, kStranger) == 0 &&
                LinkAs(kStranger, "private/secret", kFile);
       },
       true, "private/secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    bool made = false;
    TBootOptions o;
    o.BeforeStart = [&] {
      MakeSecret();
      made = ::chmod(".", 01777) == 0 && c.Make();
    };
    TProgram p(o);
    ASSERT_TRUE(made);
    const std::string before = ReadBytes(c.Target);
    if (c.Followed) {
      EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
      EXPECT_TRUE(TableIs(OwnRows()));
      EnterName(p, 9999, "Max");
      EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
      EXPECT_EQ(ScoreAt(ReadBytes(c.Target), 1), 9999u) << "not saved through the link";
    } else {
      ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
      const std::string& e = p.Backend().Errors[0];
      EXPECT_TRUE(Mentions(e, p.Folder() + "/" + kFile + ": ")) << e;
      EXPECT_TRUE(Mentions(e, "symbolic link of another user")) << e;
      EXPECT_EQ(e.find('\n'), std::string::npos) << "one line";
      EXPECT_TRUE(TableIs(DefaultRows())) << "the built-in table stands in memory";
      EnterName(p, 9999, "Max");
      ASSERT_EQ(p.Backend().Errors.size(), 2u) << Joined(p.Backend().Errors);
      EXPECT_EQ(HighScores[1].Name.View(), "Max") << "the table in memory is kept";
      EXPECT_EQ(ReadBytes(c.Target), before) << "written through another user's link";
      EXPECT_EQ(KindAt(c.Target) == 0, before.empty()) << "a dangling link's target was made";
    }
    EXPECT_EQ(KindAt(kFile), mode_t(S_IFLNK));
    for (const std::string& f : FolderFiles())
      EXPECT_TRUE(f == kFile || f == "private" || f == "mine") << "made beside it: " << f;
    for (const auto& e : std::filesystem::directory_iterator("private"))
      EXPECT_EQ(e.path().filename(), "secret") << "made beside the target";
  }
}

// Another user swaps their own file for a link between the game's start and its save:
// the save sees the link in the folder it opened and refuses it; nothing is written
// through it, and the new entry stays in memory.
TEST_F(HighScoreGuards, AFileSwappedForALinkBeforeTheSaveIsCaught) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to play another user";
  bool made = false;
  TBootOptions o;
  o.BeforeStart = [&] {
    MakeSecret();
    made = ::chmod(".", 01777) == 0 && AsUser(kStranger, kStranger, [] {
                                         WriteBytes(EncodeFile(DefaultRows()));
                                         return ::chmod(kFile, 0666) == 0 ? 0 : 1;
                                       }) == 0;
  };
  TProgram p(o);
  ASSERT_TRUE(made);
  EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
  ASSERT_EQ(AsUser(kStranger, kStranger,
                   [] {
                     return ::symlink("private/secret", "swap") == 0 && ::rename("swap", kFile) == 0
                                ? 0
                                : 1;
                   }),
            0);
  EnterName(p, 9999, "Max");
  ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
  EXPECT_TRUE(Mentions(p.Backend().Errors[0], "symbolic link of another user"))
      << p.Backend().Errors[0];
  EXPECT_EQ(ReadBytes("private/secret"), kSecretBytes);
  EXPECT_EQ(KindAt(kFile), mode_t(S_IFLNK));
  EXPECT_EQ(HighScores[1].Name.View(), "Max");
  EXPECT_EQ(HighScores[1].Score, 9999u);
}

// Shared score files: a group-writable file in a folder the player may not write (the
// classic games group layout), and another player's file open to all in a sticky
// folder. The player's save goes into the file itself, which keeps its owner and mode.
TEST_F(HighScoreGuards, SharedScoreFilesAreSavedInPlace) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to play another user";
  const struct {
    const char* What;
    mode_t FolderMode, FileMode;
    uid_t FileOwner;
    gid_t FileGroup;
  } cases[] = {
      {"a group file in a folder the player may not write", 0755, 0664, 0, kPlayer},
      {"another player's file in a sticky folder", 01777, 0666, kStranger, kStranger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    char templ[] = "/tmp/mrwuzzel-shared-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const std::string folder = templ, file = folder + "/" + kFile;
    WriteBytes(EncodeFile(DefaultRows()), file);
    ASSERT_EQ(::chown(file.c_str(), c.FileOwner, c.FileGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.FileMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.FolderMode), 0);
    // The player's game: loads the table, gets the best score and saves it.
    const int code = AsUser(kPlayer, kPlayer, [&] {
      if (::chdir(folder.c_str()) != 0) return 10;
      try {
        LoadHighScores();
        for (int i = 10; i > 1; --i) HighScores[i] = HighScores[i - 1];
        HighScores[1].Name.Assign("Max");
        HighScores[1].Score = 9999;
        HighScores[1].Mode = 2;
        SaveHighScoresWithNewEntry(1);
      } catch (const EInOutError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 11;
      }
      return 0;
    });
    EXPECT_EQ(code, 0) << "the save failed (its message is above)";
    std::vector<TRow> rows = DefaultRows();
    rows.insert(rows.begin(), TRow{"Max", 9999, 2});
    rows.pop_back();
    EXPECT_EQ(ReadBytes(file), EncodeFile(rows));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.FileOwner);
    EXPECT_EQ(st.st_gid, c.FileGroup);
    EXPECT_EQ(st.st_mode & 07777, c.FileMode);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename() != kFile) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    std::filesystem::remove_all(folder);
  }
}

// HIGHSCORE.DAT.damaged is a link to a named pipe: it is never opened (a writer waiting
// at the pipe would notice), the copy goes to the next free name, and the message at
// start-up names that one. A name taken between start-up and the save is reported.
TEST_F(HighScoreGuards, TheDamagedCopyIsNeverOpenedThroughALinkAndIsNamedAsMade) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t writer = -1;
  TBootOptions o;
  o.BeforeStart = [&] {
    WriteBytes("x");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ASSERT_EQ(::symlink("pipe", "HIGHSCORE.DAT.damaged"), 0);
    writer = ::fork();
    if (writer == 0) {
      // Blocks until somebody opens the pipe for reading.
      if (::open("pipe", O_WRONLY) >= 0) (void)!::write(report[1], "o", 1);
      _exit(0);
    }
  };
  {
    TProgram p(o);
    const std::string full = p.Folder() + "/" + kFile;
    ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
    EXPECT_TRUE(Mentions(p.Backend().Errors[0], full + ".damaged-2 ")) << p.Backend().Errors[0];
    EnterName(p, 9999, "Max");
    EXPECT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
    EXPECT_EQ(ReadBytes(kFile + std::string(".damaged-2")), "x");
    EXPECT_EQ(KindAt(kFile + std::string(".damaged")), mode_t(S_IFLNK));
    pollfd opened = {report[0], POLLIN, 0};
    EXPECT_EQ(::poll(&opened, 1, 200), 0) << "the pipe behind the link was opened";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(report[0]);
    ::close(report[1]);
  }
  {
    TProgram p;
    WriteBytes("y");
    WriteBytes("other", kFile + std::string(".damaged"));
    EXPECT_THROW(LoadHighScores(), EInOutError);
    // Another game takes the announced name before this one saves.
    WriteBytes("taken", kFile + std::string(".damaged-2"));
    EnterName(p, 9999, "Max");
    ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
    EXPECT_TRUE(Mentions(p.Backend().Errors[0], p.Folder() + "/" + kFile + ".damaged-3"))
        << p.Backend().Errors[0];
    EXPECT_EQ(ReadBytes(kFile + std::string(".damaged-3")), "y");
    EXPECT_EQ(ReadBytes(kFile + std::string(".damaged-2")), "taken");
  }
}
