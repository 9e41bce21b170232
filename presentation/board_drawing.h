// Drawing the board and the moving figures into the back buffer every game step.
#pragma once

#include <cstdint>

// Counts the score labels down and repaints all 416 cells. Called by GameTick once per
// drawn game step, before DrawActors.
void DrawBoard();
// DrawHero, DrawGhosts, DrawScorePopups in this order (ghosts over the hero, labels
// over both). Called by GameTick right after DrawBoard; PresentBoard then shows it.
void DrawActors();
// The x of the hero's picture in the hero strip (0..154).
int HeroFrame();
void DrawHero();
void DrawGhosts();
void DrawScorePopups();
