// PNG output without libpng (which the Windows and the browser builds lack): the pixels go into stored, that is
// uncompressed, deflate blocks. The files are larger than libpng's but read the same.
#include "platform/core/draw/png_file.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void Put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : body) crc = CrcTable()[(crc ^ uint8_t(c)) & 0xFF] ^ (crc >> 8);
  out += body;
  Put32(out, crc ^ 0xFFFFFFFFu);
}
}  // namespace

void SavePng(const TSurface& s, const std::string& path) {
  std::string raw;  // filter byte 0 and R, G, B per row
  raw.reserve(size_t(s.Height) * (size_t(s.Width) * 3 + 1));
  for (int y = 0; y < s.Height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < s.Width; ++x) {
      uint32_t p = s.Pixel(x, y);
      raw.push_back(char(p >> 16));
      raw.push_back(char(p >> 8));
      raw.push_back(char(p));
    }
  }
  std::string z = "\x78\x01";  // zlib header: deflate, no preset dictionary
  uint32_t a = 1, b = 0;       // Adler-32
  for (char c : raw) {
    a = (a + uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  size_t pos = 0;
  do {
    size_t n = std::min<size_t>(raw.size() - pos, 65535);
    bool last = pos + n == raw.size();
    z.push_back(char(last ? 1 : 0));
    z.push_back(char(n & 0xFF));
    z.push_back(char(n >> 8));
    z.push_back(char(~n & 0xFF));
    z.push_back(char((~n >> 8) & 0xFF));
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  Put32(z, (b << 16) | a);

  std::string header;
  Put32(header, uint32_t(s.Width));
  Put32(header, uint32_t(s.Height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string file = "\x89PNG\r\n\x1a\n";
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", "");

  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f || std::fwrite(file.data(), 1, file.size(), f.get()) != file.size() ||
      std::fflush(f.get()) != 0)
    throw std::runtime_error("cannot write " + path);
}
