// What the process asks of the system at start-up, on Windows: nothing to prepare.
#include "platform/process.h"

// Files are opened with CreateFileW, whose handles have no small per-process limit.
bool PrepareDescriptorLimit() { return true; }

// Windows has no SIGPIPE: a write to a closed pipe fails and nothing more.
void IgnoreBrokenPipes() {}

// There is no session bus to launch.
void AvoidSessionBusLaunch() {}
