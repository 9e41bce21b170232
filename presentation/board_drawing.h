// Drawing the board and the moving figures into the back buffer every game step.
#pragma once

#include <cstdint>

// Counts the score labels down and repaints all 416 cells.
void DrawBoard();
// DrawHero, DrawGhosts, DrawScorePopups in this order.
void DrawActors();
// The x of the hero's picture in the hero strip (0..154).
int HeroFrame();
void DrawHero();
void DrawGhosts();
void DrawScorePopups();
