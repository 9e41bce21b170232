// The window's pixels as the X server holds them, for the presents' tests.
// Only on Linux: the SDL backend.
#include "tests/platform/sdl/x11_window_pixels.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Fetches an SDL window's whole content from the X server as an image and unpacks it row by row
// into one word a pixel, leaving the outputs as they were on failure.
bool ReadX11WindowPixels(SDL_Window* window, std::vector<uint32_t>& pixels, int& w, int& h) {
  SDL_SysWMinfo info;
  // SDL compares the version filled in here with its own before it answers, so this must come
  // first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return false;
  XImage* image = XGetImage(d, info.info.x11.window, 0, 0, unsigned(a.width), unsigned(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  w = a.width;
  h = a.height;
  pixels.resize(size_t(w) * size_t(h));
  // Just this layout lets a little-endian machine read a pixel as one word; others go through
  // XGetPixel.
  const bool words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                     image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                     image->blue_mask == 0xFF;
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
    for (int x = 0; x < w; ++x)
      pixels[size_t(y) * size_t(w) + size_t(x)] =
          (words ? row[x] : uint32_t(XGetPixel(image, x, y))) & 0xFFFFFFu;
  }
  // Frees the pixel data along with the image.
  XDestroyImage(image);
  return true;
}
