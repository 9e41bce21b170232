// Pixel memory on Windows: the heap's ordinary pages (large pages there need a privilege
// a player's account does not have).
#include "platform/core/pixel_memory.h"

#include <new>

void* AllocatePixelMemory(size_t bytes) { return ::operator new(bytes); }

void FreePixelMemory(void* p, size_t /*bytes*/) noexcept { ::operator delete(p); }
