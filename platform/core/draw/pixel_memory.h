// Where a surface's pixels live.
//
// A window-sized surface is compared and written in every game step, a few dozen bytes
// of each of many rows 2568 bytes apart. After the sleep between steps nearly every
// such row began with a TLB miss of its own. On Linux, large surfaces therefore live
// in transparent huge pages (2 MB): the whole surface takes one or two TLB entries.
// Where the system has none to give, they are ordinary pages, as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Memory for bytes bytes, aligned for any pixel type; throws std::bad_alloc.
void* AllocatePixelMemory(size_t bytes);
// Frees what AllocatePixelMemory gave for the same number of bytes.
void FreePixelMemory(void* p, size_t bytes) noexcept;

template <class T>
struct TPixelAllocator {
  using value_type = T;
  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TPixelAllocator<U>&) const noexcept {
    return true;
  }
};

using TPixels = std::vector<uint32_t, TPixelAllocator<uint32_t>>;
