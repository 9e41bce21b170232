// Resources embedded into the executable at build time: pictures, wave recordings and
// the numbered text lines of the help page.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The bytes of resource name of the given type ("PNG", "WAVE"); empty when missing.
std::span<const uint8_t> FindResource(std::string_view type, std::string_view name);

// Copies text resource id (Windows-1252) into buffer, cut to bufferSize - 1 characters
// and zero-terminated. Returns the number of characters copied, 0 when there is none.
int LoadStringA(unsigned id, char* buffer, int bufferSize);
