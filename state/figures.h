// The figures on the board: the hero, the ghosts, and the rising score labels an eaten
// ghost leaves. The rules move them; the drawing shows them.
#pragma once

#include <cstdint>

constexpr int kGhostSlots = 6;       // ghosts on the board at most
constexpr int kScoreLabelSlots = 6;  // score labels rising at once at most

struct TPlayer {
  uint8_t Col;  // 0..25, the cell the hero is in or is leaving
  uint8_t Row;  // 0..15
  int8_t DirX;  // -1, 0, +1
  int8_t DirY;
  int8_t OffsetX;  // pixels travelled from the cell, signed like the direction
  int8_t OffsetY;
  uint8_t SpeedBonus;  // the difficulty's share of the speed, one more in power mode
  uint8_t Facing;      // 0 up, 1 right, 2 down, 3 left: the last completed cell step
  bool Caught;
};

struct TGhost {
  int8_t DirX;  // exactly one of DirX, DirY is non-zero
  int8_t DirY;
  int8_t OffsetX;  // pixels travelled along the current direction
  int8_t OffsetY;
  int8_t Col;      // 0..25
  int8_t Row;      // 0..15
  uint8_t Colour;  // 0 slot free; 1 red, 2 green, 3 yellow, 4 blue, 5 magenta
  bool Eaten;      // harmless eyes until power mode ends
};

struct TScorePopup {
  int32_t X;       // board x of the left edge
  int32_t Y;       // board y of the top edge; rises one pixel per drawing
  uint16_t Timer;  // 0 free; 100 when created; shown while 2 or more
  uint8_t Label;   // 0..5: "100".."600"
};

extern TPlayer Player;
extern TGhost Ghosts[kGhostSlots + 1];                 // 1..6
extern TScorePopup ScorePopups[kScoreLabelSlots + 1];  // 1..6
