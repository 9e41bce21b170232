// The lives, score and time boxes of the title bar.
#pragma once

#include <cstdint>

// Draws value into the box of cells digit cells centred on centreX at top y of the back
// buffer, then copies the box to the window at once (the title bar lies outside what a
// game step presents). Called by whoever changes a counted value, right away.
void DrawCounter(uint16_t centreX, uint16_t y, int32_t value, uint8_t cells);

// The three boxes, all at y 27.
constexpr uint16_t kCounterTop = 27;
constexpr uint16_t kLivesX = 148, kScoreX = 212, kTimeX = 274;
constexpr uint8_t kLivesCells = 1, kScoreCells = 5, kTimeCells = 3;
