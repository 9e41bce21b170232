// Writing a surface as a PNG file (screenshots of the window and the back buffer).
#pragma once

#include <string>

#include "platform/core/draw/gdi.h"

// Throws std::runtime_error naming the file when it cannot be written.
void SavePng(const TSurface& s, const std::string& path);
