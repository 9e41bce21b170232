// Starting the scenario runner, one implementation per system: fork and exec on POSIX
// (tests/sim/sim_spawn_posix.cpp), CreateProcess on Windows (tests/win/sim_spawn_win.cpp).
#pragma once

#include <filesystem>

#include <string>
#include <utility>
#include <vector>

// How the runner is started: its arguments, the tick-skipping switch, variables added to
// the environment.
struct TSimSpawn {
  std::vector<std::string> Args{"script.txt"};
  bool TickSkipping = true;  // false sets MRWUZZEL_TICK_SKIPPING=0
  std::vector<std::pair<std::string, std::string>> Env;
};

// Called by RunSim: runs "mrwuzzel-sim ARGS" in dir with its stdout and stderr in
// dir/stdout.txt and dir/stderr.txt and waits for it. Returns the exit code, or -1 when
// the runner did not exit by itself (a signal) or could not be started.
int SpawnSim(const std::filesystem::path& dir, const TSimSpawn& how);
