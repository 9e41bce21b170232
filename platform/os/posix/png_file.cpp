// PNG output through libpng's simplified interface.
#include "platform/core/draw/png_file.h"

#include <png.h>

#include <stdexcept>
#include <vector>

// Writes a surface as an RGB PNG, dropping the top eight bits of its pixels, and throws
// std::runtime_error with the path and libpng's message when the write fails.
void SavePng(const TSurface& s, const std::string& path) {
  std::vector<uint8_t> rgb(size_t(s.Width) * size_t(s.Height) * 3);
  for (size_t i = 0; i < s.Pixels.size(); ++i) {
    rgb[i * 3] = uint8_t(s.Pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(s.Pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(s.Pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(s.Width);
  image.height = png_uint_32(s.Height);
  image.format = PNG_FORMAT_RGB;
  // Row stride 0 means rows packed without padding, 3 * Width bytes apart.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path + ": " + image.message);
}
