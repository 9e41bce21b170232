// Whole files read at once, files written by appending, and files removed, on every
// system: the limit of a read, what a failed Append leaves, what stands in a file's place
// (a folder, a named pipe, a link) and which link is followed.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/system/files.h"
#include "platform/core/system/temp_folder.h"

namespace fs = std::filesystem;

namespace {
class Files : public testing::Test {
 protected:
  void SetUp() override {
    FileFault = {};
    Folder = fs::temp_directory_path() /
             ("mrwuzzel-files-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
              "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    Path = (Folder / "game.wuzrec").string();
  }
  void TearDown() override {
    FileFault = {};
    std::error_code ec;
    fs::remove_all(Folder, ec);
  }
  void Put(const std::string& bytes, const std::string& path = "") {
    std::ofstream(path.empty() ? Path : path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path Folder;
  std::string Path;
};

// Bytes that differ from one place to the next, so a chunk read twice or left out shows.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xff);
  return s;
}

// The code of the EInOutError that body raises; -1 when it raises none. message gets its
// text.
int CodeOf(const std::function<void()>& body, std::string* message = nullptr) {
  try {
    body();
  } catch (const EInOutError& e) {
    if (message) *message = e.what();
    return e.Code;
  }
  return -1;
}

bool Mentions(const std::string& message, const std::string& part) {
  return message.find(part) != std::string::npos;
}

TEST_F(Files, AWholeFileIsReadUpToItsLimitAndNotAByteMore) {
  const struct {
    size_t Size;
    uint64_t Limit;
    bool Fits;
  } cases[] = {
      // clang-format off
      {0,             0,          true},
      {0,             10,         true},
      {1,             0,          false},
      {100,           100,        true},
      {101,           100,        false},
      {65536,         65536,      true},   // one read's worth
      {65537,         65536,      false},
      {65537,         65537,      true},
      {3 << 20,       3 << 20,    true},   // a long recording
      {(3 << 20) + 1, 3 << 20,    false},
      {5000,          UINT64_MAX, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Size) + " bytes, limit " + std::to_string(c.Limit));
    const std::string bytes = Pattern(c.Size);
    Put(bytes);
    std::string message;
    std::string got;
    // A file too large is refused before it is read: a read would fail here.
    if (!c.Fits) FileFault = {TFileOp::Read, 1, 5};
    const int code = CodeOf([&] { got = ReadWholeFile(Path, c.Limit); }, &message);
    FileFault = {};
    if (c.Fits) {
      EXPECT_EQ(code, -1) << message;
      EXPECT_TRUE(got == bytes) << got.size() << " bytes read";
    } else {
      EXPECT_EQ(code, kFileTooLarge);
      EXPECT_TRUE(Mentions(message, FullPath(Path))) << message;
      EXPECT_TRUE(Mentions(message, std::to_string(c.Limit))) << message;
    }
  }
}

TEST_F(Files, WhatIsNotThereReadsAsENOENTAndIsNotRemoved) {
  for (const std::string& path : {Path, (Folder / "nowhere" / "game.wuzrec").string()}) {
    SCOPED_TRACE(path);
    std::string message;
    EXPECT_EQ(CodeOf([&] { ReadWholeFile(path, 100); }, &message), ENOENT);
    EXPECT_TRUE(Mentions(message, FullPath(path))) << message;
    EXPECT_FALSE(RemoveFile(path));
  }
}

TEST_F(Files, AReadFaultIsRaisedWithTheFilesName) {
  Put(Pattern(200000));
  constexpr int kFault = 5;  // EIO; on Windows ERROR_ACCESS_DENIED, a code all the same
  for (int nth : {1, 2}) {   // the first read, and one after a chunk came
    SCOPED_TRACE(nth);
    FileFault = {TFileOp::Read, nth, kFault};
    std::string message;
    EXPECT_EQ(CodeOf([&] { ReadWholeFile(Path, 1 << 20); }, &message), kFault);
    EXPECT_TRUE(Mentions(message, FullPath(Path))) << message;
  }
}

TEST_F(Files, AppendsAreInTheFileAtOnceAndAnExistingFileStartsEmpty) {
  Put("an old recording, longer than the new one");
  TAppendFile out(Path);
  EXPECT_EQ(out.Path(), Path);
  EXPECT_EQ(ReadWholeFile(Path, 100), "");
  std::string written;
  for (const std::string& part : {std::string("WUZ"), std::string(), Pattern(70000)}) {
    out.Append(part.data(), part.size());
    written += part;
    // A reader sees every Append before the file is closed: nothing waits in the program.
    EXPECT_TRUE(ReadWholeFile(Path, 1 << 20) == written);
  }
  out.Close();
  out.Close();  // once closed, closing again does nothing
  EXPECT_TRUE(Get(Path) == written);
  EXPECT_NE(CodeOf([&] { out.Append("x", 1); }), -1) << "an Append after Close went through";
  EXPECT_TRUE(Get(Path) == written);
}

// A write that fails half-way (a full disk) leaves no part of its Append: the next
// Append follows the last whole one.
TEST_F(Files, AFailedAppendLeavesOnlyTheWholeOnesBeforeIt) {
  constexpr int kDiskFull = 28;  // ENOSPC; on Windows a code all the same
  TAppendFile out(Path);
  out.Append("head", 4);
  FileFault = {TFileOp::Write, 1, kDiskFull};
  std::string message;
  EXPECT_EQ(CodeOf([&] { out.Append("lost bytes", 10); }, &message), kDiskFull);
  EXPECT_TRUE(Mentions(message, FullPath(Path))) << message;
  EXPECT_EQ(Get(Path), "head");
  out.Append("tail", 4);
  out.Close();
  EXPECT_EQ(Get(Path), "headtail");
}

TEST_F(Files, CreateAndCloseFaultsAreRaisedWithTheFilesName) {
  constexpr int kFault = 13;  // EACCES
  FileFault = {TFileOp::Create, 1, kFault};
  std::string message;
  EXPECT_EQ(CodeOf([&] { TAppendFile out(Path); }, &message), kFault);
  EXPECT_TRUE(Mentions(message, FullPath(Path))) << message;
  EXPECT_FALSE(fs::exists(Path));

  TAppendFile out(Path);
  out.Append("abc", 3);
  FileFault = {TFileOp::Close, 1, kFault};
  EXPECT_EQ(CodeOf([&] { out.Close(); }, &message), kFault);
  EXPECT_TRUE(Mentions(message, FullPath(Path))) << message;
  EXPECT_EQ(Get(Path), "abc");
}

TEST_F(Files, ARemovedFileIsGoneOnce) {
  Put("recording");
  EXPECT_TRUE(RemoveFile(Path));
  EXPECT_FALSE(fs::exists(Path));
  EXPECT_FALSE(RemoveFile(Path));
}

// A folder (or on POSIX a named pipe) where the file should be is neither read, emptied
// nor removed, and nothing waits for a pipe's other end.
TEST_F(Files, WhatIsNotAFileIsNeitherReadWrittenNorRemoved) {
  struct TCase {
    const char* What;
    std::function<bool(const std::string&)> Make;
  };
  std::vector<TCase> cases = {
      {"a folder", [](const std::string& p) { return fs::create_directory(p); }},
#ifndef _WIN32
      {"a named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
      {"a link to a named pipe",
       [](const std::string& p) {
         return ::mkfifo((p + ".pipe").c_str(), 0644) == 0 &&
                ::symlink((p + ".pipe").c_str(), p.c_str()) == 0;
       }},
#endif
  };
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"ReadWholeFile", [this] { ReadWholeFile(Path, 100); }},
      {"TAppendFile", [this] { TAppendFile out(Path); }},
      {"RemoveFile", [this] { RemoveFile(Path); }},
  };
  for (const TCase& c : cases) {
    for (const auto& [name, operation] : operations) {
      // A link is removed itself (see below); what it leads to is the others' concern.
      if (std::string(c.What).rfind("a link", 0) == 0 && std::string(name) == "RemoveFile")
        continue;
      SCOPED_TRACE(std::string(c.What) + ", " + name);
      fs::remove_all(Folder);
      fs::create_directories(Folder);
      ASSERT_TRUE(c.Make(Path));
      std::string message;
      EXPECT_EQ(CodeOf(operation, &message), kNotRegularFile);
      EXPECT_TRUE(Mentions(message, FullPath(Path))) << message;
      EXPECT_TRUE(fs::exists(fs::symlink_status(Path))) << "it was removed";
    }
  }
}

#ifndef _WIN32
// The player's own link is read and written through, the link staying; a link removed
// is the link alone, the file it names stays.
TEST_F(Files, TheOwnLinkIsFollowedAndARemovedLinkLeavesItsTarget) {
  const std::string target = (Folder / "kept.wuzrec").string();
  ASSERT_EQ(::symlink("kept.wuzrec", Path.c_str()), 0);
  {
    TAppendFile out(Path);  // a dangling link: the file it names is made
    out.Append("through", 7);
    out.Close();
  }
  EXPECT_TRUE(fs::is_symlink(Path));
  EXPECT_EQ(Get(target), "through");
  EXPECT_EQ(ReadWholeFile(Path, 100), "through");
  EXPECT_TRUE(RemoveFile(Path));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path)));
  EXPECT_EQ(Get(target), "through");
  // A dangling link is a link all the same, and so is one to a folder.
  ASSERT_EQ(::symlink("missing", Path.c_str()), 0);
  EXPECT_TRUE(RemoveFile(Path));
  ASSERT_EQ(::symlink(".", Path.c_str()), 0);
  EXPECT_TRUE(RemoveFile(Path));
  EXPECT_TRUE(fs::is_directory(Folder));
}

// Another user's link in a folder everyone may write with the sticky bit (/tmp) is
// never followed: not read through, not written through. (Its owner is changed by
// root; without root nothing to test.)
TEST_F(Files, AStrangersLinkInASharedStickyFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const std::string shared = (Folder / "shared").string();
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string target = (Folder / "secret").string();
  Put("secret", target);
  const std::string link = shared + "/game.wuzrec";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 4300, 4300), 0);
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"ReadWholeFile", [&] { ReadWholeFile(link, 100); }},
      {"TAppendFile", [&] { TAppendFile out(link); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    std::string message;
    EXPECT_EQ(CodeOf(operation, &message), kRefusedLink);
    EXPECT_TRUE(Mentions(message, FullPath(link))) << message;
    EXPECT_EQ(Get(target), "secret");
  }
  // Removing it follows nothing: the link goes, the file it names stays.
  EXPECT_TRUE(RemoveFile(link));
  EXPECT_EQ(Get(target), "secret");
}

// A replay's temporary folder goes whole: files, folders in it and what is in them. A
// link in it is removed itself: the folder and the file it leads to stay as they were.
TEST_F(Files, ATemporaryFolderIsRemovedWholeWithoutFollowingItsLinks) {
  const std::string outside = (Folder / "outside").string();
  ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
  Put("kept", outside + "/file");
  ASSERT_EQ(::setenv("TMPDIR", Folder.c_str(), 1), 0);
  const std::string temp = MakeTempFolder();
  ::unsetenv("TMPDIR");
  ASSERT_EQ(temp.substr(0, temp.rfind('/')), Folder.string());
  ASSERT_EQ(::mkdir((temp + "/HIGHSCORE.DAT").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((temp + "/HIGHSCORE.DAT/deeper").c_str(), 0500), 0);
  Put("x", temp + "/HIGHSCORE.DAT/file");
  ASSERT_EQ(::symlink(outside.c_str(), (temp + "/folder-link").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/file").c_str(), (temp + "/HIGHSCORE.DAT/file-link").c_str()), 0);
  EXPECT_TRUE(InTempFolder(temp + "/HIGHSCORE.DAT"));
  RemoveTempFolder(temp);
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
  EXPECT_FALSE(InTempFolder(temp + "/HIGHSCORE.DAT"));
  EXPECT_EQ(Get(outside + "/file"), "kept");
}

// Whether the writer of a file named after its process still runs: its mark tells, also
// when the id in the name is another's (ids are reused, or come from another system's
// processes); without the mark, whether the process runs. Ours without a mark is not
// written by us.
TEST_F(Files, AWritersMarkTellsThatItRunsAndGoesWithIt) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(done[1]);
    {
      TWriterMark mark(Path);
      (void)!::write(ready[1], "x", 1);
      char c;
      while (::read(done[0], &c, 1) > 0) {}
    }
    ::_exit(0);
  }
  ::close(done[0]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  constexpr uint64_t kGone = 0x7ffffff0;  // no process has this id
  EXPECT_TRUE(WriterRuns(Path, uint64_t(child)));
  EXPECT_TRUE(WriterRuns(Path, kGone)) << "the mark is on it";
  EXPECT_TRUE(WriterRuns(Path, ProcessId())) << "the mark is on it";
  ::close(done[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(WriterRuns(Path, uint64_t(child)));
  EXPECT_FALSE(WriterRuns(Path, kGone));
  EXPECT_FALSE(WriterRuns(Path, ProcessId()));
  EXPECT_TRUE(WriterRuns(Path, uint64_t(::getppid()))) << "no mark, but the process runs";
}

// A held folder: the files in it are worked on in the folder that was opened, also when
// its path leads elsewhere meanwhile; a move replaces the file, never through a link in
// the moved file's place.
TEST_F(Files, AHeldFolderIsWorkedInAsItWasOpened) {
  const std::string path = (Folder / "kept").string();
  {
    THeldFolder held(path);
    EXPECT_TRUE(fs::is_directory(path));
    Put("one", path + "/a");
    fs::rename(path, (Folder / "moved").string());
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    MoveFileOver(path + "/a", path + "/b");
    EXPECT_EQ(Get((Folder / "moved/b").string()), "one");
    EXPECT_TRUE(fs::is_empty(path)) << "worked in the folder now at the path";
    ASSERT_EQ(held.Files().size(), 1u);
    EXPECT_EQ(held.Files()[0].Name, "b");
    ASSERT_EQ(::symlink((Folder / "moved/b").c_str(), (Folder / "moved/c").c_str()), 0);
    EXPECT_EQ(CodeOf([&] { MoveFileOver(path + "/c", path + "/d"); }), kRefusedLink);
  }
  // Released: the path is the system's to follow again.
  EXPECT_FALSE(RemoveFile(path + "/b"));
}

TEST_F(Files, ANewFileGetsTheDefaultPermissions) {
  const mode_t old = ::umask(022);
  { TAppendFile out(Path); }
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(Path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}
#endif
}  // namespace
