// Running mrwuzzel-sim from tests, on Windows: the same contract as tests/sim/sim_run.cpp
// (which runs it through the POSIX shell), with CreateProcess. The runner is the one
// built beside the test program.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/sim/sim_keep.h"
#include "tests/sim/sim_run.h"

namespace fs = std::filesystem;

namespace {
// Runs the simulator as a child process in a new folder and collects what it leaves there. RunSim
// writes the input files and the script, starts the runner with that folder as its current one,
// waits without a time limit, then reads the files back into the result. KeepRunFolder is called
// while the folder still exists, just before it is removed. JsonField stands apart and picks one
// value out of JSON text.
fs::path BesideTheTests(const wchar_t* name) {
  wchar_t self[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  // A result of 0 is a failure, and one equal to the buffer size means the path was cut off.
  if (n == 0 || n >= std::size(self)) throw std::runtime_error("cannot find the test program's folder");
  return fs::path(self).parent_path() / name;
}

fs::path FreshFolder() {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path dir = fs::temp_directory_path() /
                   ("mrwuzzel-sim-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    // False means the name already exists, so the next counter value is tried; other errors throw.
    if (fs::create_directory(dir)) return dir;
  }
  throw std::runtime_error("cannot make a folder");
}
}  // namespace

TSimRun RunSim(const std::string& script, const std::map<std::string, std::string>& files,
               bool tickSkipping) {
  const fs::path dir = FreshFolder();
  // Each stream is a temporary that closes at the end of its statement, so the contents are
  // written out before the child starts.
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
  std::ofstream(dir / "script.txt") << script;

  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE err = CreateFileW((dir / "stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (err == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make stderr.txt");
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = err;
  const fs::path exe = BesideTheTests(L"mrwuzzel-sim.exe");
  // CreateProcessW may write into the command line, so it needs a modifiable string.
  std::wstring command = L"\"" + exe.wstring() + L"\" script.txt";
  PROCESS_INFORMATION pi{};
  TSimRun run;
  // The child inherits this process's environment: the switch is set only around the
  // start (the tests run on one thread).
  if (!tickSkipping) SetEnvironmentVariableW(L"MRWUZZEL_TICK_SKIPPING", L"0");
  const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, dir.c_str(), &si, &pi);
  if (!tickSkipping) SetEnvironmentVariableW(L"MRWUZZEL_TICK_SKIPPING", nullptr);
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) run.ExitCode = int(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // Closed before the cleanup, since a handle opened without delete sharing would block removal of
  // stderr.txt.
  CloseHandle(err);
  // Input files still in the folder come back in Files too, along with those the run made.
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string name = e.path().filename().string();
    if (name == "stderr.txt")
      run.Stderr = s.str();
    else if (name != "script.txt")
      run.Files[name] = s.str();
  }
  KeepRunFolder(dir, run.ExitCode);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return run;
}

std::string JsonField(const std::string& json, const std::string& path) {
  size_t pos = 0;
  std::string rest = path;
  while (true) {
    size_t dot = rest.find('.');
    std::string key = "\"" + rest.substr(0, dot) + "\":";
    // Each key is searched for from the end of the previous one, by text and not by nesting. For
    // "a.b" in {"a":{"b":5}}, "a": leaves pos at 5, "b": moves it to 10, and the result is 5.
    pos = json.find(key, pos);
    if (pos == std::string::npos) return "";
    pos += key.size();
    if (dot == std::string::npos) break;
    rest = rest.substr(dot + 1);
  }
  size_t end = json.find_first_of(",}]", pos);
  // The value is raw text, so a string keeps its quotes. Without a closing delimiter the rest of
  // the text is returned.
  return json.substr(pos, end - pos);
}
