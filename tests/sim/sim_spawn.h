// Starting the scenario runner, one implementation per system: fork and exec on POSIX
// (tests/sim/sim_spawn_posix.cpp), CreateProcess on Windows (tests/win/sim_spawn_win.cpp).
#pragma once

#include <filesystem>

// Called by RunSim: runs "mrwuzzel-sim script.txt" in dir with its stderr in
// dir/stderr.txt and waits for it. tickSkipping false sets MRWUZZEL_TICK_SKIPPING=0 for
// the run. Returns the exit code, or -1 when the runner did not exit by itself (a signal)
// or could not be started.
int SpawnSim(const std::filesystem::path& dir, bool tickSkipping);
