// The ghosts: spawning, moving and choosing at every cell, contacts with the hero,
// and the rising score labels an eaten ghost leaves.
#pragma once

#include <cstdint>

struct TDirection {
  int8_t DirX, DirY;
};

extern const TDirection GhostDirections[5];  // 1..4: down, up, right, left

// Fills the next ghost slot of this round for the ghost start (col, row) of level.
// StartRound resets the round's spawn count to 0 with ResetGhostSpawns first.
void SpawnGhost(uint8_t level, uint8_t col, uint8_t row);
void ResetGhostSpawns();
// Moves every ghost one game step, then CheckCollisions. Called by TakeGameStep.
void StepGhosts();
void CheckCollisions();
