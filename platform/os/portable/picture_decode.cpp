// Pictures in the Windows and the browser builds: neither has a PNG decoder we could rely
// on (Windows not in every version, the browser not without libpng's port), so the build
// decodes the PNG files on the build machine (tools/win/win_assets.cpp) and embeds the
// pixels: "MWPX", width and height as 32-bit
// little-endian numbers, then the rows of R, G, B bytes.
#include "platform/core/draw/picture_decode.h"

namespace {
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// A bound well beyond any picture of the game, so a broken header cannot ask for gigabytes.
constexpr uint32_t kMaxSide = 8192;
}  // namespace

bool DecodePictureData(std::span<const uint8_t> data, TSurface& out, std::string& why) {
  if (data.size() < 12 || data[0] != 'M' || data[1] != 'W' || data[2] != 'P' || data[3] != 'X') {
    why = "not a picture of this build (no pixel header)";
    return false;
  }
  const uint32_t w = Read32(data.data() + 4), h = Read32(data.data() + 8);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    why = "the size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range";
    return false;
  }
  if (data.size() - 12 != size_t(w) * h * 3) {
    why = "the pixels do not fill " + std::to_string(w) + " x " + std::to_string(h);
    return false;
  }
  out.SetSize(int(w), int(h));
  const uint8_t* p = data.data() + 12;
  for (uint32_t& px : out.Pixels) {
    px = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    p += 3;
  }
  return true;
}

// The Windows window takes its icon sizes from the .exe's own icon resource and the page
// from its own icon files, both made from the same pictures; no icon picture is embedded
// beside them.
bool DecodeIconData(std::span<const uint8_t>, TIconPicture&, std::string& why) {
  why = "icon pictures are not embedded in this build";
  return false;
}
