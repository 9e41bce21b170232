// One picture of the window icon at its own size, with alpha.
#pragma once

#include <cstdint>
#include <vector>

// Pixels 0xAARRGGBB, straight (not premultiplied) alpha, rows top down.
struct TIconPicture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Argb;
};
