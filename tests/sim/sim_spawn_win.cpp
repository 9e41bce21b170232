// Starting mrwuzzel-sim on Windows: CreateProcess on the runner built beside the test
// program.
// Only on Windows: CreateProcess.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/sim/sim_spawn.h"

namespace fs = std::filesystem;

namespace {
fs::path BesideTheTests(const wchar_t* name) {
  wchar_t self[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  if (n == 0 || n >= std::size(self))
    throw std::runtime_error("cannot find the test program's folder");
  return fs::path(self).parent_path() / name;
}
}  // namespace

int SpawnSim(const fs::path& dir, const TSimSpawn& how) {
  const bool tickSkipping = how.TickSkipping;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE err = CreateFileW((dir / "stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (err == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make stderr.txt");
  HANDLE out = CreateFileW((dir / "stdout.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make stdout.txt");
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  const fs::path exe = BesideTheTests(L"mrwuzzel-sim.exe");
  // The arguments are the tests' own plain names; quoted, each is one argument.
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  for (const std::string& a : how.Args) command += L" \"" + fs::path(a).wstring() + L"\"";
  PROCESS_INFORMATION pi{};
  int exitCode = -1;
  // The child inherits this process's environment: the switch is set only around the
  // start (the tests run on one thread).
  if (!tickSkipping) SetEnvironmentVariableW(L"MRWUZZEL_TICK_SKIPPING", L"0");
  for (const auto& [name, value] : how.Env)
    SetEnvironmentVariableW(fs::path(name).wstring().c_str(), fs::path(value).wstring().c_str());
  const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, dir.c_str(), &si, &pi);
  if (!tickSkipping) SetEnvironmentVariableW(L"MRWUZZEL_TICK_SKIPPING", nullptr);
  for (const auto& [name, value] : how.Env)
    SetEnvironmentVariableW(fs::path(name).wstring().c_str(), nullptr);
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) exitCode = int(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(err);
  CloseHandle(out);
  return exitCode;
}
