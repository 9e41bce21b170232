// The animations that open and close a round: reveal, pulsing banner, shrink, wipe.
//
// Each paces its frames by the millisecond clock and lets pending events run between
// them (so ticks and clicks are handled nested); the caller has set Running false and
// Busy true.
#pragma once

#include <cstdint>

#include "platform/core/draw/gdi.h"
#include "presentation/banner_geometry.h"

// Grey text of character height size at (x, y), with a white copy 7 px larger at
// (x + 7, y - 7). The caller has set the background mode to transparent.
void DrawOutlinedText(HDC canvas, int16_t x, int16_t y, uint8_t size, const char* text);
// The end of a round, called by EndRound in this order: the banner pulsing for a little
// over 3 s, its collapse into the centre (then a black hole in the back buffer where it
// was), and the board sliding up out of the window.
void PulseBanner(const char* title, const char* subtitle);
void ShrinkBanner();
void WipeBoard();
// The new board sliding down into the window; called by StartRound once the back
// buffer holds it.
void RevealBoard();

// One frame of each animation, as the sequences above draw it between their waits.
// The pulse at phase 1..4: the banner from black, both texts, the banner to the window.
void DrawPulseFrame(const char* title, const char* subtitle, uint8_t phase);
// The banner stretched to w x h around its centre, in the window.
void DrawShrinkFrame(int w, int h);
// The board moved up by p pixels, black below it, in the window.
void DrawWipeFrame(int p);
// The bottom h rows of the board at the top of the window's board area.
void DrawRevealFrame(int h);

// The shrinking banner's size frame by frame: first flattened to a strip 12 high (22
// frames), then narrowed to 4 wide (74 frames).
struct TShrink {
  int W = kBannerW, H = kBannerH;
  void Step() {
    if (H > 12)
      H -= 4;
    else
      W -= 4;
  }
  bool Done() const { return W < 8; }
};

// The two slides share their steps: the divisor grows by 2 a frame, so the step
// 330 div c shrinks and the movement slows: 33, 27, 23, ... and 1 in the 49th frame.
struct TSlide {
  int Moved = 0;  // pixels moved so far, 0..384
  int Divisor = 10;
  void Step() {
    Moved += 330 / Divisor;
    if (Moved > kSlideBoardH) Moved = kSlideBoardH;
    if (Divisor < 330) Divisor += 2;
  }
  bool Done() const { return Moved >= kSlideBoardH; }
};
