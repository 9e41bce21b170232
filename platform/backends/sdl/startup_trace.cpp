// The milliseconds from the start of the process to the first painted window.
//
// The kernel keeps the process's start in /proc/self/stat (field 22, clock ticks since
// boot, so 10 ms steps at the usual 100 Hz, rounded down: the figure errs on the long
// side). It covers what no clock read inside the program can see: exec and the dynamic
// loader mapping and relocating SDL, Xlib, FreeType and the rest. A clock read in a
// static initialiser is finer but starts later; the line shows both.
#include "platform/backends/sdl/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double BootTimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

const double StaticInitMs = BootTimeMs();
bool Traced = false;

// Field 22 of /proc/self/stat in milliseconds since boot, or a negative value. The
// command name (field 2) is in parentheses and may hold spaces: count from its end.
double ProcessStartMs() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const char* p = read ? std::strrchr(line, ')') : nullptr;
  if (!p) return -1;
  // After ")" come field 3 (the state) onwards; field 22 is the 20th of them.
  unsigned long long start = 0;
  for (int field = 3; field <= 22; ++field) {
    while (*p == ' ' || *p == ')') ++p;
    if (field == 22) {
      start = std::strtoull(p, nullptr, 10);
      break;
    }
    while (*p && *p != ' ') ++p;
  }
  const long hz = sysconf(_SC_CLK_TCK);
  return hz > 0 ? double(start) * 1e3 / double(hz) : -1;
}

}  // namespace

void TraceFirstPresent() {
  if (Traced) return;
  Traced = true;
  if (!std::getenv("MRWUZZEL_TRACE_STARTUP")) return;
  const double now = BootTimeMs(), start = ProcessStartMs();
  if (start < 0)
    std::fprintf(stderr,
                 "mrwuzzel: startup %.1f ms from static initialisation to the first painted "
                 "window\n",
                 now - StaticInitMs);
  else
    std::fprintf(stderr,
                 "mrwuzzel: startup %.0f ms from process start to the first painted window "
                 "(%.1f ms from static initialisation)\n",
                 now - start, now - StaticInitMs);
}
