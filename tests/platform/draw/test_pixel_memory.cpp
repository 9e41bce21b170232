// The memory under a surface's pixels: every size is usable to its last byte, large
// ones start where a huge page can, and freeing gives all of each block back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/draw/gdi.h"
#include "platform/core/draw/pixel_memory.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr size_t kHuge = size_t(2) << 20;

// Whether any page of [p, p + bytes) is mapped in this process.
bool AnyPageMapped(const void* p, size_t bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  for (size_t o = 0; o < bytes; o += page)
    if (mincore(const_cast<char*>(static_cast<const char*>(p)) + o, page, &in) == 0 ||
        errno != ENOMEM)
      return true;
  return false;
}
}  // namespace
#endif

TEST(PixelMemory, EverySizeIsUsableAndGivenBackWhole) {
  const size_t sizes[] = {4,
                          4096,
                          (size_t(1) << 20) - 4,
                          size_t(1) << 20,
                          642 * 460 * 4,
                          size_t(2) << 20,
                          (size_t(2) << 20) + 4,
                          size_t(5) << 20};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    auto* p = static_cast<uint8_t*>(AllocatePixelMemory(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
    std::memset(p, 0xA5, n);
    EXPECT_EQ(p[0], 0xA5);
    EXPECT_EQ(p[n - 1], 0xA5);
#ifdef __linux__
    const bool large = n >= (size_t(1) << 20);
    if (large) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHuge, 0u);
    }
    const size_t whole = (n + kHuge - 1) / kHuge * kHuge;
    FreePixelMemory(p, n);
    if (large) {
      EXPECT_FALSE(AnyPageMapped(p, whole)) << "a part of the block is still mapped";
    }
#else
    FreePixelMemory(p, n);
#endif
  }
}

// A window-sized surface keeps working through the operations that reallocate.
TEST(PixelMemory, LargeSurfacesResizeCopyAndMove) {
  TSurface a(642, 460);
  a.Pixels[0] = 0x123456;
  a.Pixels.back() = 0x654321;
  a.Resize(700, 500);
  EXPECT_EQ(a.Pixel(0, 0), 0x123456u);
  EXPECT_EQ(a.Pixel(641, 459), 0x654321u);
  EXPECT_EQ(a.Pixel(699, 499), 0u);
  TSurface b = a;
  EXPECT_EQ(b.Pixels, a.Pixels);
  TSurface c = std::move(b);
  EXPECT_EQ(c.Pixel(641, 459), 0x654321u);
  c.SetSize(10, 10);
  EXPECT_EQ(c.Pixels.size(), 100u);
}
