// The window's pixels in memory shared with the X server.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

// The window's pixels in memory shared with the X server, put without waiting for the
// server; where the server shares no memory with us or the window's
// pixels are not 0x00RRGGBB words, Fit says no for good and SDL's window surface serves.
// At a scale above 1 the server scales: the image has the program's size and every
// pixel of it is shown as a scale x scale block.
class TX11Image {
 public:
  TX11Image();
  ~TX11Image();
  TX11Image(const TX11Image&) = delete;
  TX11Image& operator=(const TX11Image&) = delete;

  // An image of w x h for the window, shown scale times larger, made anew (made set;
  // Pixels then holds anything) when there was none of that size and scale; false
  // where there is none (for a scale above 1: where the server cannot scale).
  bool Fit(SDL_Window* window, int w, int h, int scale, bool& made);
  // Sends the rectangles of the image (in its own pixels) to the window, without waiting.
  void Put(const SDL_Rect* rects, int count);
  // Waits until the server has taken everything sent (for measuring and tests).
  void Finish();
  void Release();
  // For tests: no image from now on (all), or none the server scales.
  void Refuse(bool all) {
    Release();
    (all ? FUnavailable : FNoScaling) = true;
  }

  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0, Pitch = 0;  // Pitch in pixels
  int Scale = 1;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  bool FUnavailable = false;
  bool FNoScaling = false;
};
