// The Windows record files: atomic replacement, errors that name the file and give the
// system's reason, the protection of a file we may not write, and the cleanup of what
// killed saves leave behind.
// Only on Windows: the Windows record files.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>
#include <psapi.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/system/data_folder.h"
#include "platform/core/system/files.h"
#include "platform/core/system/temp_folder.h"

namespace fs = std::filesystem;

namespace {
class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() /
             ("mrwuzzel-files-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
              "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    Path = (Folder / "HIGHSCORE.DAT").string();
  }
  void TearDown() override {
    FileFault = {};
    std::error_code ec;
    if (fs::exists(Path, ec)) fs::permissions(Path, fs::perms::owner_all, ec);
    fs::remove_all(Folder, ec);
  }
  void Put(const std::string& bytes) { std::ofstream(Path, std::ios::binary) << bytes; }
  std::string Get() {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(Folder)) n.push_back(e.path().filename().string());
    return n;
  }
  void Save(const std::string& records) {
    TRecordReplacement r(Path, 4);
    for (size_t i = 0; i + 4 <= records.size(); i += 4) r.Write(records.data() + i);
    r.Commit();
  }
  fs::path Folder;
  std::string Path;
};

TEST_F(WindowsFiles, ASaveReplacesTheFileAndLeavesNothingBeside) {
  Put("old!");
  Save("abcdefgh");
  EXPECT_EQ(Get(), "abcdefgh");
  EXPECT_EQ(Names(), std::vector<std::string>{"HIGHSCORE.DAT"});
  TRecordReader r(Path, 4);
  char rec[4];
  r.Read(rec);
  EXPECT_EQ(std::string(rec, 4), "abcd");
  r.Read(rec);
  try {
    r.Read(rec);
    FAIL() << "read past the end";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code, kReadPastEnd);
  }
  r.Close();
}

TEST_F(WindowsFiles, AMissingFileReadsAsENOENTAndTheMessageNamesIt) {
  try {
    TRecordReader r(Path, 4);
    FAIL() << "opened a file that is not there";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code, ENOENT);
    const std::string m = e.what();
    EXPECT_NE(m.find(Path), std::string::npos) << m;
    EXPECT_NE(m.find(IoErrorText(ENOENT)), std::string::npos) << m;
    EXPECT_EQ(m.find("system error"), std::string::npos) << "no text from the system: " << m;
  }
  // A missing folder is no file either.
  EXPECT_THROW(
      {
        try {
          TRecordReader r((Folder / "nowhere" / "HIGHSCORE.DAT").string(), 4);
        } catch (const EInOutError& e) {
          EXPECT_EQ(e.Code, ENOENT);
          throw;
        }
      },
      EInOutError);
}

TEST_F(WindowsFiles, AReadOnlyFileIsNeverReplaced) {
  Put("keep");
  fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  try {
    TRecordReplacement r(Path, 4);
    FAIL() << "a read-only file was opened for replacing";
  } catch (const EInOutError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(Path), std::string::npos) << m;
    EXPECT_NE(m.find("left as it was"), std::string::npos) << m;
  }
  EXPECT_EQ(Get(), "keep");
  EXPECT_EQ(Names(), std::vector<std::string>{"HIGHSCORE.DAT"});
}

TEST_F(WindowsFiles, EveryFailingStepLeavesTheFileAsItWasAndNoLeftover) {
  constexpr int kDiskFull = 112;  // ERROR_DISK_FULL
  for (TFileOp op :
       {TFileOp::Create, TFileOp::Write, TFileOp::Sync, TFileOp::Close, TFileOp::Rename}) {
    SCOPED_TRACE(int(op));
    Put("keep");
    FileFault = {op, 1, kDiskFull};
    try {
      Save("abcdefgh");
      FAIL() << "the save went through";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code, kDiskFull);
      const std::string m = e.what();
      EXPECT_NE(m.find(Path), std::string::npos) << m;
      EXPECT_NE(m.find(IoErrorText(kDiskFull)), std::string::npos) << m;
      EXPECT_FALSE(IoErrorText(kDiskFull).empty());
    }
    EXPECT_EQ(Get(), "keep");
    EXPECT_EQ(Names(), std::vector<std::string>{"HIGHSCORE.DAT"});
    FileFault = {};
  }
}

TEST_F(WindowsFiles, LeftoversOfProcessesThatAreGoneAreRemovedOursAreKept) {
  Put("keep");
  const std::string gone = Path + ".new-4000000000-0";  // no process has such an id
  std::ofstream(gone) << "half";
  std::ofstream(Path + ".new-x-0") << "not ours";  // not a leftover of a save
  Save("abcd");
  EXPECT_EQ(Get(), "abcd");
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(Path + ".new-x-0"));
}
// The data folder a player chooses is made with the folders above it, each only once;
// something else in its way is named.
TEST_F(WindowsFiles, TheDataFolderIsMadeWithTheFoldersAboveIt) {
  const std::string inner = (Folder / "a" / "b" / "scores").string();
  EXPECT_EQ(MakePrivateFolder((Folder / "x" / "y").string()), ENOENT);
  EXPECT_EQ(MakePrivateFolder((Folder / "x").string()), 0);
  EXPECT_EQ(MakePrivateFolder((Folder / "x").string()), EEXIST);
  SetDataFolder(inner);
  EXPECT_EQ(DataFilePath("HIGHSCORE.DAT"), inner + "/HIGHSCORE.DAT");
  EXPECT_TRUE(fs::is_directory(inner));
  EXPECT_EQ(DataFilePath("HIGHSCORE.DAT"), inner + "/HIGHSCORE.DAT");  // it is there now
  std::ofstream(Folder / "file") << "x";
  SetDataFolder((Folder / "file" / "scores").string());
  try {
    DataFilePath("HIGHSCORE.DAT");
    ADD_FAILURE() << "a file in the folder's way";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("the data folder cannot be made"), std::string::npos)
        << e.what();
  }
  SetDataFolder("");
}

}  // namespace

// A damaged file of 2 GB (sparse, so the test costs no disk): keeping it aside reads only
// its start, so neither the memory nor the time of reading 2 GB is spent; it gets a
// second name, and where it may not, the copy holds at most its first 64 KiB.
TEST_F(WindowsFiles, AHugeDamagedFileIsKeptWithoutReadingItWhole) {
  constexpr int64_t kHuge = int64_t(2) << 30;
  HANDLE h = CreateFileW(fs::path(Path).wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);  // where it can be
  LARGE_INTEGER end;
  end.QuadPart = kHuge;
  ASSERT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h));
  CloseHandle(h);

  const auto start = std::chrono::steady_clock::now();
  const auto kept = CopyFileAside(Path, ".damaged");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("a 2 GB damaged file kept aside in %lld ms\n", static_cast<long long>(took.count()));
  PROCESS_MEMORY_COUNTERS memory{};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory));
  EXPECT_LT(memory.PeakWorkingSetSize, size_t(256) << 20) << "the file was read into memory";
  EXPECT_EQ(fs::file_size(Path + ".damaged"), uint64_t(kHuge));
  EXPECT_EQ(kept.Kept, uint64_t(kHuge));
  const TCopyAside copy = CopyFileAside(Path, ".copy", false);
  EXPECT_EQ(copy.Kept, kCopyAsideLimit);
  EXPECT_EQ(copy.Size, uint64_t(kHuge));
  EXPECT_EQ(fs::file_size(Path + ".copy"), kCopyAsideLimit);
  // The same file again: the earlier copies are recognised, nothing new is made.
  EXPECT_TRUE(CopyFileAside(Path, ".damaged").Earlier);
  EXPECT_TRUE(CopyFileAside(Path, ".copy", false).Earlier);
  EXPECT_EQ(Names().size(), 3u);
}

// A link of the player's own in the file's place is saved through: the file it leads to
// gets the table, the link stays. (Where links cannot be made here, nothing to test.)
TEST_F(WindowsFiles, ThePlayersOwnLinkIsSavedThrough) {
  const std::string target = (Folder / "synced.dat").string();
  std::ofstream(target, std::ios::binary) << "old!";
  // Wine says it made the link and makes none.
  const bool made =
      CreateSymbolicLinkW(fs::path(Path).wstring().c_str(), fs::path(target).wstring().c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(fs::path(Path).wstring().c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "no symbolic links here";
  Save("abcd");
  std::ifstream in(target, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "abcd");
  EXPECT_TRUE(GetFileAttributesW(fs::path(Path).wstring().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)
      << "the link was replaced";
}

// Through a link of the player's own a whole file is read and appended to, the link
// staying; removing the link leaves the file it names.
TEST_F(WindowsFiles, AnOwnLinkIsReadAndAppendedThroughAndRemovedAlone) {
  const std::string target = (Folder / "kept.wuzrec").string();
  std::ofstream(target, std::ios::binary) << "old!";
  const bool made =
      CreateSymbolicLinkW(fs::path(Path).wstring().c_str(), fs::path(target).wstring().c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(fs::path(Path).wstring().c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(ReadWholeFile(Path, 100), "old!");
  {
    TAppendFile out(Path);
    out.Append("new", 3);
  }
  EXPECT_EQ(ReadWholeFile(target, 100), "new");
  EXPECT_TRUE(RemoveFile(Path));
  EXPECT_EQ(GetFileAttributesW(fs::path(Path).wstring().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadWholeFile(target, 100), "new");
}

// A read-only file is the user's protection: neither emptied for appending nor removed.
TEST_F(WindowsFiles, AReadOnlyFileIsNeitherEmptiedNorRemoved) {
  Put("keep");
  fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"TAppendFile", [this] { TAppendFile out(Path); }},
      {"RemoveFile", [this] { RemoveFile(Path); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation();
      ADD_FAILURE() << "a read-only file was changed";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code, int(ERROR_ACCESS_DENIED));
      EXPECT_NE(std::string(e.what()).find(Path), std::string::npos) << e.what();
    }
    EXPECT_EQ(Get(), "keep");
  }
}

// A device name is no file: it is neither read nor appended to.
TEST_F(WindowsFiles, ADeviceNameIsNoFile) {
  const std::string device = (Folder / "NUL").string();
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"ReadWholeFile", [&] { ReadWholeFile(device, 100); }},
      {"TAppendFile", [&] { TAppendFile out(device); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation();
      ADD_FAILURE() << "a device was opened as a file";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code, kNotRegularFile) << e.what();
    }
  }
}

namespace {
// A replay's temporary folder goes whole: files (a read-only one too), folders in it and
// what is in them. A link in it (a symbolic link, a junction) is removed itself: the
// folder it leads to stays as it was.
TEST_F(WindowsFiles, ATemporaryFolderIsRemovedWholeWithoutFollowingItsLinks) {
  const fs::path outside = Folder / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "file", std::ios::binary) << "kept";
  const std::string temp = MakeTempFolder();
  const fs::path t = fs::u8path(temp);
  fs::create_directories(t / "HIGHSCORE.DAT" / "deeper");
  std::ofstream(t / "HIGHSCORE.DAT" / "file", std::ios::binary) << "x";
  SetFileAttributesW((t / "HIGHSCORE.DAT" / "file").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
  const bool linked =
      CreateSymbolicLinkW((t / "folder-link").wstring().c_str(), outside.wstring().c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  EXPECT_TRUE(InTempFolder(temp + "\\HIGHSCORE.DAT"));
  RemoveTempFolder(temp);
  EXPECT_EQ(GetFileAttributesW(t.wstring().c_str()), INVALID_FILE_ATTRIBUTES) << temp << " is left";
  EXPECT_FALSE(InTempFolder(temp + "\\HIGHSCORE.DAT"));
  std::ifstream in(outside / "file", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "kept") << (linked ? "removed through the link" : "");
}

// Whether the writer of a file named after its process still runs: its mark tells, also
// when the id in the name is another's; the mark keeps nobody from reading or writing the
// file, and goes with its holder.
TEST_F(WindowsFiles, AWritersMarkTellsThatItRunsAndGoesWithIt) {
  constexpr uint64_t kGone = 0x7ffffff0;  // no process has this id
  {
    TWriterMark mark(Path);
    EXPECT_TRUE(WriterRuns(Path, kGone));
    {
      TAppendFile out(Path);
      out.Append("abc", 3);
    }
    EXPECT_EQ(ReadWholeFile(Path, 100), "abc");
  }
  EXPECT_FALSE(WriterRuns(Path, kGone));
  EXPECT_FALSE(WriterRuns(Path, ProcessId()));
}

// A held folder cannot be renamed away while it is held; a move gives a file a new name
// over an old one.
TEST_F(WindowsFiles, AHeldFolderStaysWhereItIsAndAMoveReplaces) {
  const fs::path kept = Folder / "kept";
  {
    THeldFolder held(kept.string());
    std::ofstream(kept / "a", std::ios::binary) << "one";
    std::ofstream(kept / "b", std::ios::binary) << "old";
    MoveFileOver((kept / "a").string(), (kept / "b").string());
    ASSERT_EQ(held.Files().size(), 1u);
    EXPECT_EQ(held.Files()[0].Name, "b");
    EXPECT_FALSE(MoveFileExW(kept.wstring().c_str(), (Folder / "moved").wstring().c_str(), 0))
        << "the held folder was renamed";
  }
  EXPECT_EQ(ReadWholeFile((kept / "b").string(), 100), "one");
}
}  // namespace
