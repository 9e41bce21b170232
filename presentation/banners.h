// The animations that open and close a round: reveal, pulsing banner, shrink, wipe.
//
// Each paces its frames by the millisecond clock and lets pending events run between
// them (so ticks and clicks are handled nested); the caller has set Running false and
// Busy true.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

extern const uint8_t BannerPulseSizes[5];  // 1..4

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
