// The program soak's memory probes (tests/soak/test_program_soak.cpp) for the Windows
// test build, forced into test_soak with -include by CMakeLists.txt: the live heap from
// the C runtime's heap walk, and the page size. The resident set comes from /proc where
// there is one (Wine maps the host's), and reads as 0 elsewhere.
#pragma once

#ifdef __cplusplus
#include <malloc.h>

#include <cstddef>

struct mallinfo2 {
  size_t uordblks = 0;  // bytes in blocks in use
  size_t hblkhd = 0;    // no separately mapped blocks: the heap holds everything
};

inline struct mallinfo2 mallinfo2() {
  struct mallinfo2 m;
  _HEAPINFO h{};
  while (_heapwalk(&h) == _HEAPOK)
    if (h._useflag == _USEDENTRY) m.uordblks += h._size;
  return m;
}

#define _SC_PAGESIZE 30
inline long sysconf(int) { return 4096; }
#endif
