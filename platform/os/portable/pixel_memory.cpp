// Pixel memory from the heap's ordinary pages: large pages on Windows need a privilege a
// player's account does not have, and a browser's memory has no other kind.
#include "platform/core/draw/pixel_memory.h"

#include <new>

void* AllocatePixelMemory(size_t bytes) { return ::operator new(bytes); }

void FreePixelMemory(void* p, size_t /*bytes*/) noexcept { ::operator delete(p); }
