// Prepares pictures for the Windows build on the build machine, where libpng exists.
//
//   win_assets pixels IN.png OUT   the picture as decoded pixels (see
//                                  platform/os/portable/picture_decode.cpp): "MWPX",
//                                  width, height (32-bit little-endian), then the
//                                  rows of R, G, B bytes
//   win_assets ico OUT.ico IN.png...  an icon file with each picture as one 32-bit image
//
// Decoding here with the same libpng and the same settings as the Linux build gives
// the Windows build exactly the Linux build's pixels.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
struct TPicture {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Bytes;
};

TPicture Decode(const std::string& path, uint32_t format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(path + ": " + image.message);
  image.format = format;
  TPicture p;
  p.Width = image.width;
  p.Height = image.height;
  p.Bytes.resize(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, p.Bytes.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    throw std::runtime_error(path + ": " + why);
  }
  return p;
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

std::string Pixels(const std::string& in) {
  TPicture p = Decode(in, PNG_FORMAT_RGB);
  std::string out = "MWPX";
  Put32(out, p.Width);
  Put32(out, p.Height);
  out.append(p.Bytes.begin(), p.Bytes.end());
  return out;
}

// One image of an icon file: a bitmap header, the rows bottom-up, then the 1-bit mask
// (all opaque: the alpha channel decides), each mask row padded to 32 bits.
std::string IconImage(const std::string& in, TPicture& p) {
  p = Decode(in, PNG_FORMAT_BGRA);
  if (p.Width == 0 || p.Width > 256 || p.Height == 0 || p.Height > 256)
    throw std::runtime_error(in + ": an icon is 1 to 256 pixels wide and high");
  const uint32_t maskRow = ((p.Width + 31) / 32) * 4;
  std::string image;
  Put32(image, 40);
  Put32(image, p.Width);
  Put32(image, p.Height * 2);  // colour and mask, as icons count them
  Put16(image, 1);
  Put16(image, 32);
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  for (uint32_t y = p.Height; y-- > 0;)
    image.append(reinterpret_cast<const char*>(p.Bytes.data()) + size_t(y) * p.Width * 4,
                 p.Width * 4);
  image.append(size_t(maskRow) * p.Height, '\0');
  return image;
}

// An icon file with one 32-bit image per picture: each picture is drawn at its own
// size, so Explorer and the task bar pick the one that fits instead of shrinking one.
std::string Icon(const std::vector<std::string>& ins) {
  std::string directory, images;
  Put16(directory, 0);
  Put16(directory, 1);  // an icon
  Put16(directory, uint16_t(ins.size()));
  const uint32_t firstImage = uint32_t(6 + 16 * ins.size());
  for (const std::string& in : ins) {
    TPicture p;
    const std::string image = IconImage(in, p);
    directory.push_back(char(p.Width == 256 ? 0 : p.Width));
    directory.push_back(char(p.Height == 256 ? 0 : p.Height));
    directory.push_back(0);  // no palette
    directory.push_back(0);
    Put16(directory, 1);   // planes
    Put16(directory, 32);  // bits per pixel
    Put32(directory, uint32_t(image.size()));
    Put32(directory, firstImage + uint32_t(images.size()));
    images += image;
  }
  return directory + images;
}
}  // namespace

int main(int argc, char** argv) try {
  if (argc < 4 || (std::string(argv[1]) != "ico" && argc != 4)) {
    std::cerr << "usage: win_assets pixels IN.png OUT | win_assets ico OUT.ico IN.png...\n";
    return 2;
  }
  const std::string mode = argv[1];
  std::string data, outPath;
  if (mode == "pixels") {
    data = Pixels(argv[2]);
    outPath = argv[3];
  } else if (mode == "ico") {
    data = Icon(std::vector<std::string>(argv + 3, argv + argc));
    outPath = argv[2];
  } else {
    throw std::runtime_error("unknown mode " + mode);
  }
  std::ofstream out(outPath, std::ios::binary);
  if (!out.write(data.data(), std::streamsize(data.size())) || !out.flush())
    throw std::runtime_error("cannot write " + outPath);
  return 0;
} catch (const std::exception& e) {
  std::cerr << "win_assets: " << e.what() << "\n";
  return 1;
}
