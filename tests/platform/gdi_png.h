// Writes a surface to a PNG file, to look at what the drawing operations produce.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi.h"

// Encodes a surface row by row through libpng as 8-bit RGB, returning false early for an empty
// surface or a file that cannot be opened.
inline bool WriteSurfacePng(const TSurface& s, const std::string& path) {
  if (s.Width <= 0 || s.Height <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The order of the tests matters: png_jmpbuf needs a valid png, so failed creation is ruled out
  // before setjmp is reached.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(s.Width), png_uint_32(s.Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(s.Width) * 3);
  for (int y = 0; y < s.Height; ++y) {
    const uint32_t* p = s.Row(y);
    for (int x = 0; x < s.Width; ++x) {
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in the low byte, so 0x00123456 is
      // stored as 12 34 56.
      row[size_t(x) * 3 + 0] = png_byte(p[x] >> 16);
      row[size_t(x) * 3 + 1] = png_byte(p[x] >> 8);
      row[size_t(x) * 3 + 2] = png_byte(p[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}
