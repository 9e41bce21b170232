// Looking up the resources the build embedded.
#include "platform/core/system/resources.h"

#include <cstring>

#include "platform/core/system/resources_data.h"

// Finds build-time embedded data: pictures and sounds by a linear scan for the first entry
// matching both type and name, texts by a 1-based index.
std::span<const uint8_t> FindResource(std::string_view type, std::string_view name) {
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const TEmbeddedResource& r = kEmbeddedResources[i];
    if (type == r.Type && name == r.Name) return {r.Data, r.Size};
  }
  return {};
}

int LoadStringA(unsigned id, char* buffer, int bufferSize) {
  if (bufferSize <= 0) return 0;
  buffer[0] = 0;
  if (id == 0 || id > kEmbeddedStringCount) return 0;
  const char* s = kEmbeddedStrings[id - 1];
  size_t n = std::strlen(s);
  // One byte stays reserved for the terminator: with bufferSize 8, ten characters are cut to
  // seven.
  if (n > size_t(bufferSize - 1)) n = size_t(bufferSize - 1);
  std::memcpy(buffer, s, n);
  buffer[n] = 0;
  return int(n);
}
