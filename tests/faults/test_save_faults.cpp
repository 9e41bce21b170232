// Saving the high-score table when the system fails: a write error at every byte, a full
// disk, a read-only folder, a kill in the middle of a save. Whatever happens, the file
// holds the old table or the new one and nothing else, no fresh file is left beside it,
// the table in memory stays as it was, and the error names the file and the reason.
// Only on Linux: forks and kills, mounts a full disk, changes file modes.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

constexpr const char* kFile = "HIGHSCORE.DAT";

using TBytes = std::vector<char>;

TBytes FileBytes(const std::string& path = kFile) {
  std::ifstream f(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), {});
}

// Everything in the current folder but the high-score file.
std::vector<std::string> StrayFiles() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename() != kFile) out.push_back(e.path().filename().string());
  return out;
}

// Two tables that differ in every entry.
void SetTable(char tag) {
  for (int i = 1; i <= 10; ++i) {
    HighScores[i].Name.Assign(std::string(size_t(i), tag));
    HighScores[i].Score = uint32_t(tag) * 1000u + uint32_t(i);
    HighScores[i].Mode = uint8_t(1 + i % 4);
    HighScores[i].Editing = false;
  }
}

bool TableIs(char tag) {
  for (int i = 1; i <= 10; ++i)
    if (HighScores[i].Name.View() != std::string(size_t(i), tag) ||
        HighScores[i].Score != uint32_t(tag) * 1000u + uint32_t(i))
      return false;
  return true;
}

// A fresh folder as the current one, with no fault armed; the table module starts over
// there (no file: the built-in table is written, and saving is allowed).
class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/mrwuzzel-faults-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    Folder = templ;
    OldFolder = std::filesystem::current_path();
    std::filesystem::current_path(Folder);
    FileFault = {};
    LoadHighScores();
    SetTable('a');
    SaveHighScores();
    OldBytes = FileBytes();
    SetTable('b');
    SaveHighScores();
    NewBytes = FileBytes();
    SetTable('a');
    SaveHighScores();
    ASSERT_EQ(FileBytes(), OldBytes);
    ASSERT_NE(OldBytes, NewBytes);
  }
  void TearDown() override {
    FileFault = {};
    std::filesystem::current_path(OldFolder);
    std::filesystem::remove_all(Folder);
  }

  // A save of table b that must fail with code, leaving everything as it was.
  void ExpectFailedSave(int code, const std::string& what) {
    SCOPED_TRACE(what);
    SetTable('b');
    try {
      SaveHighScores();
      ADD_FAILURE() << "the save went through";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code, code);
      const std::string message = e.what();
      EXPECT_NE(message.find(kFile), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(code)), std::string::npos) << message;
    }
    EXPECT_EQ(FileBytes(), OldBytes) << "the file is no longer the old table";
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    EXPECT_TRUE(TableIs('b')) << "the table in memory changed";
    SetTable('a');
  }

  std::string Folder;
  std::filesystem::path OldFolder;
  TBytes OldBytes, NewBytes;
};

// The file-size limit makes the write that would cross byte n fail (after the bytes
// before it have landed): a write error at every byte offset of the new file.
TEST_F(SaveFaults, AWriteErrorAtEveryByteOffsetLeavesTheOldTable) {
  signal(SIGXFSZ, SIG_IGN);  // the write returns EFBIG instead of the process dying
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  int survived = 0;
  for (rlim_t offset = 0; offset < 200; ++offset) {
    rlimit limit = old;
    limit.rlim_cur = offset;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ExpectFailedSave(EFBIG, "write error at byte " + std::to_string(offset));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    if (::testing::Test::HasFailure()) return;
    ++survived;
  }
  EXPECT_EQ(survived, 200);
  // With room again the new table goes in whole.
  SetTable('b');
  SaveHighScores();
  EXPECT_EQ(FileBytes(), NewBytes);
}

// Every step of a save failing the way a full disk, a full quota, a broken disk or a
// read-only file system make it fail.
TEST_F(SaveFaults, EveryStepOfASaveCanFailAndTheOldTableStays) {
  struct TCase {
    TFileOp Op;
    int Nth, Code;
    const char* What;
  };
  std::vector<TCase> cases = {
      {TFileOp::Open, 1, EACCES, "the old file may not be written"},
      {TFileOp::Open, 1, EROFS, "the old file lies on a read-only file system"},
      {TFileOp::Create, 1, EROFS, "the folder is read-only"},
      {TFileOp::Create, 1, ENOSPC, "no room for a new file"},
      {TFileOp::Create, 1, EDQUOT, "the quota is used up"},
      {TFileOp::Sync, 1, ENOSPC, "the disk fills up on the flush"},
      {TFileOp::Sync, 1, EIO, "the disk fails on the flush"},
      {TFileOp::Close, 1, ENOSPC, "the disk fills up on the close"},
      {TFileOp::Close, 1, EIO, "the disk fails on the close"},
      {TFileOp::Rename, 1, EROFS, "the rename is refused"},
      {TFileOp::Rename, 1, EIO, "the rename fails"},
  };
  for (int record = 1; record <= 10; ++record) {
    cases.push_back({TFileOp::Write, record, ENOSPC, "the disk fills up in a record"});
    cases.push_back({TFileOp::Write, record, EIO, "the disk fails in a record"});
  }
  for (const TCase& c : cases) {
    FileFault = {c.Op, c.Nth, c.Code};
    ExpectFailedSave(c.Code, std::string(c.What) + " (call " + std::to_string(c.Nth) + ")");
    EXPECT_EQ(FileFault.Nth, 0) << "the fault never fired";
    FileFault = {};
  }
  SetTable('b');
  SaveHighScores();
  EXPECT_EQ(FileBytes(), NewBytes);
  // A folder that may not be written, with a file in it that may (a shared score file):
  // the save goes through, by rewriting the file in place, and leaves nothing beside it.
  SetTable('a');
  FileFault = {TFileOp::Create, 1, EACCES};
  SaveHighScores();
  EXPECT_EQ(FileFault.Nth, 0) << "the fault never fired";
  EXPECT_EQ(FileBytes(), OldBytes);
  EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

// Runs body in a child process with a mount namespace of its own, so the mounts it
// makes vanish with it; its exit code comes back, 77 when mounting is not possible.
int InMountNamespace(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(77);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child: a save of table b must fail with code and leave the old bytes alone.
int ChildExpectFailedSave(const TBytes& old, int code) {
  SetTable('b');
  try {
    SaveHighScores();
    return 1;  // it went through
  } catch (const EInOutError& e) {
    if (e.Code != code) return 2;
    if (std::string(e.what()).find(kFile) == std::string::npos) return 3;
  }
  if (FileBytes() != old) return 4;
  if (!StrayFiles().empty()) return 5;
  return 0;
}

// Real conditions where this system allows mounting (root in a container or on a
// machine): a folder on a read-only file system, and a full disk. As root, permission
// bits would not stop the writes, so a file system does.
TEST_F(SaveFaults, AReadOnlyFolderAndAFullDiskForReal) {
  const TBytes old = OldBytes;
  const std::string folder = Folder;
  // A fresh file system over the test folder; the child enters it anew (its current
  // folder was the one underneath) and puts the old table there.
  auto mountHere = [&](const char* options) {
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0 || chdir(folder.c_str()) != 0)
      return false;
    std::ofstream(kFile, std::ios::binary).write(old.data(), std::streamsize(old.size()));
    return FileBytes() == old;
  };
  const int readOnly = InMountNamespace([&] {
    if (!mountHere("size=64k")) return 77;
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
    return ChildExpectFailedSave(old, EROFS);
  });
  if (readOnly == 77) GTEST_SKIP() << "mounting a file system is not allowed here";
  EXPECT_EQ(readOnly, 0) << "read-only folder: child check " << readOnly;

  const int full = InMountNamespace([&] {
    // One page for the whole file system: the old table fills it.
    if (!mountHere("size=4k")) return 6;
    return ChildExpectFailedSave(old, ENOSPC);
  });
  EXPECT_EQ(full, 0) << "full disk: child check " << full;
}

// A damaged file of 1 GB, sparse, on a file system of 64 MB: the save goes through and
// uses next to no room, because the damaged file is kept under a second name, not
// copied; where it cannot get one, the copy holds at most its first bytes.
TEST_F(SaveFaults, AHugeDamagedFileOnASmallDiskIsKeptWithoutFillingIt) {
  const TBytes fresh = NewBytes;
  const std::string folder = Folder;
  const int code = InMountNamespace([&] {
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64m") != 0 || chdir(folder.c_str()) != 0)
      return 77;
    constexpr off_t kHuge = off_t(1) << 30;
    const int fd = ::open(kFile, O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ::ftruncate(fd, kHuge) != 0 || ::close(fd) != 0) return 10;
    try {
      LoadHighScores();
      return 11;  // a file of zeros holds entries no game writes
    } catch (const EInOutError&) {}
    SetTable('b');
    try {
      SaveHighScores();
    } catch (const EInOutError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 12;
    }
    if (FileBytes() != fresh) return 13;
    struct statvfs fs;
    if (::statvfs(".", &fs) != 0 || (fs.f_blocks - fs.f_bfree) * fs.f_frsize > 1024 * 1024)
      return 14;
    struct stat kept;
    if (::stat("HIGHSCORE.DAT.damaged", &kept) != 0 || kept.st_size != kHuge) return 15;
    try {
      const TCopyAside copy = CopyFileAside("HIGHSCORE.DAT.damaged", ".copy", false);
      if (copy.Kept != kCopyAsideLimit || copy.Size != uint64_t(kHuge)) return 16;
      if (::stat(copy.Path.c_str(), &kept) != 0 || uint64_t(kept.st_size) != kCopyAsideLimit)
        return 17;
    } catch (const EInOutError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 18;
    }
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "mounting a file system is not allowed here";
  EXPECT_EQ(code, 0) << "child check " << code << " (its message, if any, is above)";
}

// A player kills the game in the middle of a save, 200 times, at random moments. Each
// child loads the table and saves the other one over and over; afterwards the file holds
// one of the two tables, never a mixture or a piece, and killed saves leave no pile of
// fresh files behind.
TEST_F(SaveFaults, AKillInTheMiddleOfASaveLeavesTheOldOrTheNewTable) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  int heldOld = 0, heldNew = 0, mostStray = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        LoadHighScores();
        SetTable(TableIs('a') ? 'b' : 'a');
        for (;;) SaveHighScores();
      } catch (...) {}
      _exit(3);
    }
    usleep(useconds_t(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

    const TBytes now = FileBytes();
    ASSERT_TRUE(now == OldBytes || now == NewBytes)
        << "after kill " << kill << " the file holds " << now.size() << " bytes of neither table";
    (now == OldBytes ? heldOld : heldNew)++;
    mostStray = std::max(mostStray, int(StrayFiles().size()));
  }
  std::printf(
      "faults: 200 kills in a save: %d left the old table, %d the new one, at most %d "
      "fresh files left beside it\n",
      heldOld, heldNew, mostStray);
  // A killed save may leave its fresh file, but they must not pile up: the next save
  // clears what earlier, dead saves left.
  EXPECT_LE(mostStray, 2);
  SetTable('b');
  SaveHighScores();
  EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

// The program itself: Enter ends a name entry, the save meets a full disk, and the
// player is told which file could not be written and why; the old file stays.
TEST(SaveFaultsInTheGame, AFailedSaveAtTheEndOfANameEntryIsReported) {
  TProgram p;
  const TBytes before = FileBytes();
  ASSERT_EQ(before.size(), 200u);
  Form1->Edit1->SetEnabled(true);
  FileFault = {TFileOp::Write, 3, ENOSPC};
  p.HoldKey(VK_RETURN, 0, 60);
  p.RunFor(200);
  FileFault = {};
  ASSERT_EQ(p.Backend().Errors.size(), 1u);
  const std::string& message = p.Backend().Errors[0];
  EXPECT_NE(message.find(kFile), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
  EXPECT_EQ(FileBytes(), before);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  // The program goes on: the next ticks run and raise nothing more.
  p.RunFor(500);
  EXPECT_EQ(p.Backend().Errors.size(), 1u);
}

}  // namespace
