// What an SDL window shows on the X server, read back (x11_window_pixels.cpp: the X
// headers' macros stay out of the tests).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// The window's pixels as 0x00RRGGBB, row by row; false when they cannot be read.
bool ReadX11WindowPixels(SDL_Window* window, std::vector<uint32_t>& pixels, int& w, int& h);
