// Pixel memory on Linux: huge pages for the large surfaces where the system offers them.
#include "platform/core/draw/pixel_memory.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
#ifdef __linux__
constexpr size_t kHugePage = size_t(2) << 20;
// From about the size of the window: smaller surfaces would waste most of a huge page.
constexpr size_t kHugeFrom = size_t(1) << 20;

size_t HugeLength(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
#endif
}  // namespace

void* AllocatePixelMemory(size_t bytes) {
#ifdef __linux__
  if (bytes >= kHugeFrom) {
    if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    // A huge page needs an aligned start: map one page more and give back the ends.
    const size_t length = HugeLength(bytes), mapped = length + kHugePage;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t from = reinterpret_cast<uintptr_t>(base);
    const uintptr_t start = (from + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (start > from) munmap(base, start - from);
    if (from + mapped > start + length)
      munmap(reinterpret_cast<void*>(start + length), from + mapped - (start + length));
    // Only a hint: without huge pages the memory is ordinary pages.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
  }
#endif
  return ::operator new(bytes);
}

void FreePixelMemory(void* p, [[maybe_unused]] size_t bytes) noexcept {
  if (!p) return;
#ifdef __linux__
  if (bytes >= kHugeFrom) {
    munmap(p, HugeLength(bytes));
    return;
  }
#endif
  ::operator delete(p);
}
