// The board of the round being played.
#include "state/board.h"

TCellState Board[kMapCells];
