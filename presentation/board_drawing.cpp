// Placeholder until this subsystem lands: every call does nothing.
#include "presentation/board_drawing.h"
void DrawBoard() {}
void DrawActors() {}
int HeroFrame() { return 132; }
void DrawHero() {}
void DrawGhosts() {}
void DrawScorePopups() {}
