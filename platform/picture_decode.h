// Decoding the pictures the build embedded into surfaces of 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gdi.h"

// Fills out with the picture in data (transparent parts on black); false with the
// reason in why when the data is no picture this build can read.
bool DecodePictureData(std::span<const uint8_t> data, TSurface& out, std::string& why);
