// The table the build generates from assets/ (see tools/embed).
#pragma once

#include <cstddef>
#include <cstdint>

struct TEmbeddedResource {
  const char* Type;  // "PNG", "ICON", "WAVE"
  const char* Name;
  const uint8_t* Data;
  size_t Size;
};
extern const TEmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;
// Text resources 1..kEmbeddedStringCount, Windows-1252, zero-terminated.
extern const char* const kEmbeddedStrings[];
extern const size_t kEmbeddedStringCount;
