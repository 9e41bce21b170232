// The board and its moving figures, drawn afresh into the back buffer every game step.
//
// Every cell is repainted each step, so no sprite is ever erased on its own: a figure's
// old picture disappears under the fresh tiles. Tiles and the hero are copied; ghosts
// and score labels are ORed, their black backgrounds letting the tile beneath show.
// All animation reads the low bit of AnimPhase (advanced every 300 ms); power-mode
// blinking reads the millisecond clock as well.
#include "presentation/board_drawing.h"

#include <cmath>

#include "state/board.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/level_maps.h"

namespace {

// Board geometry in the back buffer.
constexpr int kBoardX = 5, kBoardY = 65, kCell = 24;

// Tile sheet: 25 x 25 cells, of which the top-left 24 x 24 is the tile.
constexpr int kTilePitch = 25;
constexpr int kPillX = 350, kPowerPillLargeY = 25, kEmptyX = 375;

constexpr int kHeroSize = 20;
constexpr int kGhostW = 14, kGhostH = 22;
// Pairs in the ghost strip: colour c at (c - 1) * 30, then the frightened ghost and the eyes.
constexpr int kGhostPair = 30, kGhostFrame = 15, kFrightenedX = 150, kEyesX = 180;
constexpr int kLabelW = 36, kLabelH = 29, kLabelPitch = 37;

bool OddPhase() { return (Game.AnimPhase & 1) != 0; }

// The last third of power mode. The limit is the duration divided by 1.5, rounded:
// 13333, 10000, 8000 and 6667 ms for difficulties 1..4.
bool PowerLate() {
  const uint32_t limit = uint32_t(std::lround(CurrentDifficulty().PowerTime / 1.5));
  return GetTickCount() - Game.PowerStart >= limit;
}

// The x of a ghost's picture in the ghost strip, or -1 when nothing is to be drawn.
int GhostFrame(const TGhost& g, bool late) {
  const bool odd = OddPhase();
  if (g.Eaten) {
    // The eyes of an eaten ghost blink out altogether in the last third.
    if (!late) return kEyesX + (odd ? kGhostFrame : 0);
    return odd ? -1 : kEyesX;
  }
  const int own = (g.Colour - 1) * kGhostPair;
  if (!Game.PowerMode) return own + (odd ? kGhostFrame : 0);
  if (!late) return kFrightenedX + (odd ? kGhostFrame : 0);
  // Late: between its own colour (second frame) and white, so it warns of the end.
  return odd ? own + kGhostFrame : kFrightenedX;
}

}  // namespace

void DrawBoard() {
  for (int i = 1; i <= kScoreLabelSlots; ++i)
    if (ScorePopups[i].Timer > 0) --ScorePopups[i].Timer;

  HDC bb = BackBuffer();
  HDC tiles = TileSheet();
  const int setY = kTilePitch * (LevelTileSets[Game.Level] - 1);
  for (int i = 0; i < kMapCells; ++i) {
    int sx = kEmptyX, sy = 0;
    switch (Board[i]) {
      case csEmpty: break;
      case csPill: sx = kPillX; break;
      case csPowerPill:
        // Small on odd phases, large on even ones: the power pills blink every 300 ms.
        sx = kPillX;
        sy = OddPhase() ? 0 : kPowerPillLargeY;
        break;
      case csBlocked:
        sx = kTilePitch * LevelMaps[Game.Level][i];
        sy = setY;
        break;
    }
    BitBlt(bb, kBoardX + kCell * (i % kMapCols), kBoardY + kCell * (i / kMapCols), kCell, kCell,
           tiles, sx, sy, SRCCOPY);
  }
}

void DrawActors() {
  // In this order: ghosts over the hero, labels over both.
  DrawHero();
  DrawGhosts();
  DrawScorePopups();
}

int HeroFrame() {
  if (Player.DirX != 0 || Player.DirY != 0) {
    int x;
    if (Player.DirX == -1)
      x = 0;
    else if (Player.DirX == 1)
      x = 132;
    else
      x = Player.DirY == -1 ? 44 : 88;
    return x + (OddPhase() ? 22 : 0);  // the mouth opens and closes every 300 ms
  }
  // Standing: the last direction of travel, mouth closed.
  static const int kStanding[4] = {44, 132, 88, 0};  // up, right, down, left
  return kStanding[Player.Facing & 3];
}

void DrawHero() {
  // The picture sits 2 pixels inside its cell.
  BitBlt(BackBuffer(), kCell * Player.Col + 7 + Player.OffsetX,
         kCell * Player.Row + 67 + Player.OffsetY, kHeroSize, kHeroSize, HeroStrip(), HeroFrame(),
         0, SRCCOPY);
}

void DrawGhosts() {
  const bool late = PowerLate();
  for (int i = 1; i <= kGhostSlots; ++i) {
    const TGhost& g = Ghosts[i];
    if (g.Colour == 0) continue;
    const int x = GhostFrame(g, late);
    if (x < 0) continue;
    // 5 pixels from the cell's left, 3 below its top; it reaches 1 pixel into the cell below.
    BitBlt(BackBuffer(), kCell * g.Col + 10 + g.OffsetX, kCell * g.Row + 68 + g.OffsetY, kGhostW,
           kGhostH, GhostStrip(), x, 0, SRCPAINT);
  }
}

void DrawScorePopups() {
  for (int i = 1; i <= kScoreLabelSlots; ++i) {
    TScorePopup& s = ScorePopups[i];
    if (s.Timer <= 1) continue;
    // Rising one pixel per drawing; one that reaches the top of the board is drawn there
    // one last time.
    --s.Y;
    if (s.Y < 0) {
      s.Y = 0;
      s.Timer = 1;
    }
    BitBlt(BackBuffer(), s.X + kBoardX, s.Y + kBoardY, kLabelW, kLabelH, ScoreLabelStrip(),
           kLabelPitch * s.Label, 0, SRCPAINT);
  }
}
