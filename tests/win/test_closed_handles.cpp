// The scenario runner started with no valid standard handles (as a program of the windows
// subsystem started by another without any): the handles are left as they are, nothing
// it prints goes anywhere, and the run makes the same files as one with all three.
// Only on Windows: a program of the windows subsystem.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
fs::path Runner() {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  if (n == 0 || n >= std::size(self)) return {};
  return fs::path(self).parent_path() / L"mrwuzzel-sim.exe";
}

// Runs "mrwuzzel-sim script.txt" in dir; handles: its three standard handles valid (a file
// for stdout and stderr) or all INVALID_HANDLE_VALUE. The exit code, or -1.
int RunRunner(const fs::path& dir, bool handles) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE log = INVALID_HANDLE_VALUE;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = INVALID_HANDLE_VALUE;
  if (handles) {
    log = CreateFileW((dir.parent_path() / (dir.filename().wstring() + L".log")).c_str(),
                      GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = si.hStdError = log;
  }
  const fs::path exe = Runner();
  std::wstring command = L"\"" + exe.wstring() + L"\" script.txt";
  PROCESS_INFORMATION pi{};
  int code = -1;
  if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                     &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD c = 0;
    if (GetExitCodeProcess(pi.hProcess, &c)) code = int(c);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
  return code;
}

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[e.path().filename().string()] = s.str();
  }
  return files;
}
}  // namespace

TEST(ClosedHandles, TheRunnerWithoutStandardHandlesMakesTheSameFiles) {
  ASSERT_TRUE(fs::exists(Runner())) << "mrwuzzel-sim.exe is built beside the tests";
  const fs::path base =
      fs::temp_directory_path() /
      ("mrwuzzel-handles-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(base);
  std::map<std::string, std::string> made[2];
  for (int handles = 0; handles < 2; ++handles) {
    const fs::path dir = base / (handles ? "with" : "without");
    fs::create_directories(dir);
    // A damaged table: the runner writes a line about it at start-up.
    std::ofstream(dir / "HIGHSCORE.DAT", std::ios::binary) << "x";
    std::ofstream(dir / "script.txt") << "500 dump state.json\n600 screenshot shot.png\n700 quit\n";
    EXPECT_EQ(RunRunner(dir, handles != 0), 0) << (handles ? "with" : "without") << " handles";
    made[handles] = FilesIn(dir);
  }
  std::ifstream log(base / "with.log", std::ios::binary);
  std::ostringstream said;
  said << log.rdbuf();
  EXPECT_NE(said.str().find("HIGHSCORE.DAT"), std::string::npos) << said.str();
  ASSERT_TRUE(made[0].count("state.json"));
  EXPECT_EQ(made[0], made[1]);
  std::error_code ec;
  fs::remove_all(base, ec);
}
