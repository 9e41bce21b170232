// What the process asks of the system at start-up, on Windows: nothing to prepare.
#include "platform/core/system/process.h"

#include <io.h>

#include <cstdio>

// Files are opened with CreateFileW, whose handles have no small per-process limit.
bool PrepareDescriptorLimit() { return true; }

// A standard handle that is not valid stays so: the C runtime's writes to it fail and
// nothing reaches any other handle, so there is nothing to reopen.
void OpenStandardStreams() {}

// Windows has no hang-up signal.
void EndOnHangUp() {}

// Windows has no SIGPIPE: a write to a closed pipe fails and nothing more.
void IgnoreBrokenPipes() {}

// A program of the windows subsystem started from a console writes its messages there
// (stderr is reopened on the console at start-up, stdin is not); from Explorer it has
// no console at all.
bool StartedFromTerminal() { return _isatty(_fileno(stderr)) != 0; }

// There is no session bus to launch.
void AvoidSessionBusLaunch() {}
