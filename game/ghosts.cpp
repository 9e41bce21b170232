// The ghosts: spawning, moving and deciding at every cell, contacts with the hero, and
// the score labels an eaten ghost leaves behind.
//
// A ghost moves SpeedBase pixels per game step along its direction; once its offset has
// passed 20 pixels the next step is its arrival: it snaps onto the next cell (a step
// that moves it by 24 minus the last offset, so at some speeds it pauses or even steps
// back a pixel) and decides where to go on. On "extrem" it mostly hunts the hero and
// turns only at walls otherwise; on the other difficulties it wanders at random. Every
// turn is tested against the board, and a reversal leads back into the cell it came
// from, so a ghost only ever moves between open cells.
#include "game/ghosts.h"

#include <cstdlib>

#include "game/hero.h"
#include "platform/core/toolkit/toolkit.h"
#include "presentation/counters.h"
#include "presentation/sound_effects.h"
#include "state/board.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/game_state.h"
#include "state/level_maps.h"
#include "state/sounds.h"

const TDirection GhostDirections[5] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};

namespace {

// Ghosts placed so far in this round; the next one takes the slot after it.
uint8_t SpawnCount = 0;

// A cell by 0-based column and row is open unless it is blocked or outside the maze.
bool Open(int col, int row) { return CellAt(int8_t(col + 1), int8_t(row + 1)) != csBlocked; }

bool OpenAhead(const TGhost& g) { return Open(g.Col + g.DirX, g.Row + g.DirY); }

// At spawn time Board is still being filled, so the level map decides: pill, ghost
// start, hero start and power pill are walkable, wall pieces and filler are not.
bool WalkableInMap(uint8_t level, int col, int row) {
  if (col < 0 || col >= kMapCols || row < 0 || row >= kMapRows) return false;
  const uint8_t code = LevelMaps[level][row * kMapCols + col];
  return code == tcPill || code > tcFiller;
}

void Turn(TGhost& g, int8_t dx, int8_t dy) {
  g.DirX = dx;
  g.DirY = dy;
}

// The hero's cell as whole numbers; pixel offsets play no part in the decisions.
int HeroCol() { return Player.Col; }
int HeroRow() { return Player.Row; }

// Closes the gap across the direction of travel where a side opening leads toward the
// hero, and leaves through any side opening when the hero is behind or level.
void Hunt(TGhost& g) {
  if (g.DirX != 0) {
    const bool below = Open(g.Col, g.Row + 1), above = Open(g.Col, g.Row - 1);
    if (HeroRow() > g.Row && below) {
      Turn(g, 0, 1);
    } else if (HeroRow() < g.Row && above) {
      Turn(g, 0, -1);
    } else {
      const bool notAhead = g.DirX > 0 ? HeroCol() <= g.Col : HeroCol() >= g.Col;
      if (notAhead && (above || below)) Turn(g, 0, below ? 1 : -1);
    }
  } else {
    const bool right = Open(g.Col + 1, g.Row), left = Open(g.Col - 1, g.Row);
    if (HeroCol() > g.Col && right) {
      Turn(g, 1, 0);
    } else if (HeroCol() < g.Col && left) {
      Turn(g, -1, 0);
    } else {
      const bool notAhead = g.DirY > 0 ? HeroRow() <= g.Row : HeroRow() >= g.Row;
      if (notAhead && (left || right)) Turn(g, right ? 1 : -1, 0);
    }
  }
}

// The cell ahead is blocked: turn to a side, down (or right) preferred 60 : 40, or go
// back where the ghost came from when both sides are blocked.
void TurnAtWall(TGhost& g) {
  int8_t candidate = 0;
  if (g.DirX != 0) {
    if (Open(g.Col, g.Row + 1)) candidate = 1;
    if (Open(g.Col, g.Row - 1)) {
      if (candidate == 0)
        candidate = -1;
      else if (Random(100) < 40)
        candidate = -1;
    }
    if (candidate != 0)
      Turn(g, 0, candidate);
    else
      g.DirX = int8_t(-g.DirX);
  } else {
    if (Open(g.Col + 1, g.Row)) candidate = 1;
    if (Open(g.Col - 1, g.Row)) {
      if (candidate == 0)
        candidate = -1;
      else if (Random(100) < 40)
        candidate = -1;
    }
    if (candidate != 0)
      Turn(g, candidate, 0);
    else
      g.DirY = int8_t(-g.DirY);
  }
}

// An occasional turn into a side opening of an open corridor; never a reversal. Where
// both sides are open the choice compares the hero's column with the ghost's row (and,
// moving vertically, the hero's row with the ghost's column): an odd comparison, but it
// is how the ghosts of this game have always chosen.
void Wander(TGhost& g) {
  int8_t candidate = 0;
  if (g.DirX != 0) {
    if (Open(g.Col, g.Row + 1)) candidate = 1;
    if (Open(g.Col, g.Row - 1)) {
      if (candidate == 0)
        candidate = -1;
      else if (HeroCol() != g.Row)
        candidate = -1;
    }
    if (candidate != 0) Turn(g, 0, candidate);
  } else {
    if (Open(g.Col + 1, g.Row)) candidate = 1;
    if (Open(g.Col - 1, g.Row)) {
      if (candidate == 0)
        candidate = -1;
      else if (HeroRow() != g.Col)
        candidate = -1;
    }
    if (candidate != 0) Turn(g, candidate, 0);
  }
}

void Arrive(TGhost& g) {
  g.OffsetX = 0;
  g.OffsetY = 0;
  g.Col = int8_t(g.Col + g.DirX);
  g.Row = int8_t(g.Row + g.DirY);

  if (CurrentDifficulty().GhostsHunt) {
    // The draw is taken also in power mode, where it never leads to a hunt.
    if (Random(70) < 55 && !Game.PowerMode) Hunt(g);
    if (!OpenAhead(g)) TurnAtWall(g);
  } else if (!OpenAhead(g)) {
    TurnAtWall(g);
  } else if (Random(50) < 20) {
    Wander(g);
  }
}

// The label slot for a ghost just eaten: the first free one, or, when all six still
// rise, the one closest to its end (the lowest Timer; the first of equals).
int PopupSlot() {
  int oldest = 1;
  for (int i = 1; i <= kScoreLabelSlots; ++i) {
    if (ScorePopups[i].Timer == 0) return i;
    if (ScorePopups[i].Timer < ScorePopups[oldest].Timer) oldest = i;
  }
  return oldest;
}

}  // namespace

void ResetGhostSpawns() { SpawnCount = 0; }

void SpawnGhost(uint8_t level, uint8_t col, uint8_t row) {
  // A map with more than six ghost starts gets six ghosts; the table has no more slots.
  if (SpawnCount >= kGhostSlots) return;
  const uint8_t n = ++SpawnCount;
  TGhost& g = Ghosts[n];
  g.Eaten = false;
  g.Colour = uint8_t((n - 1) % 5 + 1);
  g.Col = int8_t(col);
  g.Row = int8_t(row);

  // From a random first choice, the directions in table order until one leads to a
  // walkable cell. A start with no way out keeps the first choice and never moves:
  // StepGhosts does not move a ghost that stands on its cell facing a blocked one.
  const int first = Random(4) + 1;
  int i = first;
  for (int tries = 0; tries < 4; ++tries) {
    if (WalkableInMap(level, col + GhostDirections[i].DirX, row + GhostDirections[i].DirY)) break;
    i = i % 4 + 1;
  }
  g.DirX = GhostDirections[i].DirX;
  g.DirY = GhostDirections[i].DirY;
  g.OffsetX = 0;
  g.OffsetY = 0;
}

void StepGhosts() {
  for (int i = 1; i <= kGhostSlots; ++i) {
    TGhost& g = Ghosts[i];
    if (g.Colour == 0) continue;
    if (std::abs(g.OffsetX) > 20 || std::abs(g.OffsetY) > 20) {
      Arrive(g);
    } else if (g.OffsetX == 0 && g.OffsetY == 0 && !OpenAhead(g)) {
      // Only a ghost whose start has no way out ever stands facing a blocked cell: every
      // arrival leaves the ghost facing an open one. It stays where it is.
    } else if (g.DirX != 0) {
      g.OffsetX = int8_t(g.OffsetX + g.DirX * Game.SpeedBase);
    } else {
      g.OffsetY = int8_t(g.OffsetY + g.DirY * Game.SpeedBase);
    }
  }
  CheckCollisions();
}

void CheckCollisions() {
  for (int i = 1; i <= kGhostSlots; ++i) {
    TGhost& g = Ghosts[i];
    if (g.Colour == 0 || g.Eaten) continue;
    const int dx = (g.Col * 24 + 10 + g.OffsetX) - (Player.Col * 24 + 7 + Player.OffsetX);
    const int dy = (g.Row * 24 + 67 + g.OffsetY) - (Player.Row * 24 + 68 + Player.OffsetY);
    if (dx <= -15 || dx >= 15 || dy <= -15 || dy >= 15) continue;

    if (Game.PowerMode) {
      PlaySoundEffect(sndXtra);
      g.Eaten = true;
      const uint8_t n = ++Game.GhostsEaten;
      TScorePopup& label = ScorePopups[PopupSlot()];
      // Only column 25 would put the label's right edge past the board.
      label.X = g.Col * 24 + 36 > 628 ? 592 : g.Col * 24;
      label.Y = g.Row * 24 - 10;
      label.Timer = 100;
      label.Label = uint8_t(n - 1);
      Game.Score = uint16_t(Game.Score + n * 100);
      DrawCounter(kScoreX, kCounterTop, Game.Score, kScoreCells);
    } else {
      // No break: every ghost in contact plays its sound; the round ends once, in
      // StepPlayer right after.
      PlaySoundEffect(sndIncoming);
      Player.Caught = true;
    }
  }
}
