// Decoding the pictures the build embedded into surfaces of 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/draw/gdi.h"
#include "platform/core/draw/icon_picture.h"

// Fills out with the picture in data (transparent parts on black); false with the
// reason in why when the data is no picture this build can read.
bool DecodePictureData(std::span<const uint8_t> data, TSurface& out, std::string& why);
// Fills out with an icon picture in data, keeping its alpha; false with the reason in
// why when the data is no icon picture this build can read.
bool DecodeIconData(std::span<const uint8_t> data, TIconPicture& out, std::string& why);
