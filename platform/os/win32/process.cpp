// What the process asks of the system at start-up, on Windows: nothing to prepare.
#include "platform/core/process.h"

#include <io.h>

#include <cstdio>

// Files are opened with CreateFileW, whose handles have no small per-process limit.
bool PrepareDescriptorLimit() { return true; }

// Windows has no SIGPIPE: a write to a closed pipe fails and nothing more.
void IgnoreBrokenPipes() {}

// A program of the windows subsystem started from a console writes its messages there
// (stderr is reopened on the console at start-up, stdin is not); from Explorer it has
// no console at all.
bool StartedFromTerminal() { return _isatty(_fileno(stderr)) != 0; }

// There is no session bus to launch.
void AvoidSessionBusLaunch() {}
