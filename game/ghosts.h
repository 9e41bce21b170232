// The ghosts: spawning, moving and choosing at every cell, contacts with the hero,
// and the rising score labels an eaten ghost leaves.
#pragma once

#include <cstdint>

struct TGhost {
  int8_t DirX;      // exactly one of DirX, DirY is non-zero
  int8_t DirY;
  int8_t OffsetX;   // pixels travelled along the current direction
  int8_t OffsetY;
  int8_t Col;       // 0..25
  int8_t Row;       // 0..15
  uint8_t Colour;   // 0 slot free; 1 red, 2 green, 3 yellow, 4 blue, 5 magenta
  bool Eaten;       // harmless eyes until power mode ends
};

struct TScorePopup {
  int32_t X;       // board x of the left edge
  int32_t Y;       // board y of the top edge; rises one pixel per drawing
  uint16_t Timer;  // 0 free; 100 when created; shown while 2 or more
  uint8_t Label;   // 0..5: "100".."600"
};

struct TDirection {
  int8_t DirX, DirY;
};

extern TGhost Ghosts[7];             // 1..6
extern TScorePopup ScorePopups[7];   // 1..6
extern const TDirection GhostDirections[5];  // 1..4: down, up, right, left

// Fills the next ghost slot of this round for the ghost start (col, row) of level.
// StartRound resets the round's spawn count to 0 with ResetGhostSpawns first.
void SpawnGhost(uint8_t level, uint8_t col, uint8_t row);
void ResetGhostSpawns();
// Moves every ghost one game step, then CheckCollisions. Called by GameTick.
void StepGhosts();
void CheckCollisions();
