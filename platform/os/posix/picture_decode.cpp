// Pictures are PNG files, decoded in memory through libpng's simplified interface.
#include "platform/core/draw/picture_decode.h"

#include <png.h>

#include <vector>

// Turns PNG bytes held in memory into packed 32-bit pixels, without alpha for a surface and with
// it for an icon. Both functions read the header first, because the image size and the chosen
// format determine how large the byte buffer must be, then decode and pack. On failure they return
// false with libpng's message in why and leave out untouched.
bool DecodePictureData(std::span<const uint8_t> data, TSurface& out, std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    why = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // Transparent parts are blended onto this black, since the RGB format has no alpha to keep.
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  out.SetSize(int(image.width), int(image.height));
  const uint8_t* p = rgb.data();
  for (uint32_t& px : out.Pixels) {
    px = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    p += 3;
  }
  return true;
}

bool DecodeIconData(std::span<const uint8_t> data, TIconPicture& out, std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    why = image.message;
    return false;
  }
  image.format = PNG_FORMAT_ARGB;
  std::vector<uint8_t> argb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  out.Width = int(image.width);
  out.Height = int(image.height);
  out.Argb.resize(size_t(image.width) * image.height);
  const uint8_t* p = argb.data();
  for (uint32_t& px : out.Argb) {
    // The bytes come as alpha, red, green, blue: 80 FF 00 10 becomes 0x80FF0010.
    px = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    p += 4;
  }
  return true;
}
