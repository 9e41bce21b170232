// Keeping what a scenario run wrote, for comparing builds (MRWUZZEL_SIM_KEEP=DIR).
#pragma once

#include <filesystem>

// Called by RunSim with the run's folder before it goes: copies its files (the script,
// stderr.txt, everything the run wrote) and the exit code when MRWUZZEL_SIM_KEEP is set.
void KeepRunFolder(const std::filesystem::path& dir, int exitCode);
