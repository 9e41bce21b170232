// Setting up a round: the per-round state, the Board built from the level's map, the
// first picture of the board with the hero and the ghosts on their start cells, and the
// reveal that slides it into view.
#include "game/round_setup.h"

#include "game/ghosts.h"
#include "presentation/banners.h"
#include "state/board.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/level_maps.h"

namespace {

// Cells of the tile sheet for what is not a wall piece.
constexpr int kPillX = 350, kPillY = 0;
constexpr int kPowerPillX = 350, kPowerPillY = 25;
constexpr int kFloorX = 375, kFloorY = 0;

void CopyTile(uint8_t col, uint8_t row, int sx, int sy) {
  BitBlt(BackBuffer(), col * 24 + 5, row * 24 + 65, 24, 24, TileSheet(), sx, sy, SRCCOPY);
}

}  // namespace

void PlacePlayer(uint8_t col, uint8_t row) {
  Player.Col = col;
  Player.Row = row;
  Player.DirX = 0;
  Player.DirY = 0;
  Player.OffsetX = 0;
  Player.OffsetY = 0;
  Player.Facing = 1;
}

void StartRound() {
  Game.PillsLeft = 0;
  Game.PowerMode = false;
  Player.SpeedBonus = CurrentDifficulty().SpeedBonus;
  Game.GhostsEaten = 0;
  Game.TimeLeft = LevelTimeLimits[Game.Level];
  Player.Caught = false;
  for (int i = 1; i <= kScoreLabelSlots; ++i) ScorePopups[i].Timer = 0;
  for (int i = 1; i <= kGhostSlots; ++i) Ghosts[i].Colour = 0;
  ResetGhostSpawns();

  const uint8_t* map = LevelMaps[Game.Level];
  const int setY = (LevelTileSets[Game.Level] - 1) * 25;
  uint8_t col = 0, row = 0;
  for (int i = 0; i < kMapCells; ++i) {
    const uint8_t code = map[i];
    switch (code) {
      case tcPill:
        Board[i] = csPill;
        ++Game.PillsLeft;
        CopyTile(col, row, kPillX, kPillY);
        break;
      case tcPowerPill:
        Board[i] = csPowerPill;
        ++Game.PillsLeft;
        CopyTile(col, row, kPowerPillX, kPowerPillY);
        break;
      case tcGhostStart:
        SpawnGhost(Game.Level, col, row);
        Board[i] = csPill;
        ++Game.PillsLeft;
        CopyTile(col, row, kPillX, kPillY);
        break;
      case tcHeroStart:
        Board[i] = csEmpty;
        PlacePlayer(col, row);
        CopyTile(col, row, kFloorX, kFloorY);
        break;
      default:
        // Wall pieces 0..13 and the filler 15 (anything else no map produces): nobody
        // ever enters such a cell.
        Board[i] = csBlocked;
        CopyTile(col, row, code * 25, setY);
        break;
    }
    if (++col > 25) {
      col = 0;
      ++row;
    }
  }

  // The hero at rest facing right, the ghosts in the first picture of their colour,
  // ORed so that the pill under a ghost shows through its black background.
  BitBlt(BackBuffer(), Player.Col * 24 + 7, Player.Row * 24 + 67, 20, 20, HeroStrip(), 132, 0,
         SRCCOPY);
  for (int i = 1; i <= kGhostSlots; ++i) {
    const TGhost& g = Ghosts[i];
    if (g.Colour == 0) continue;
    BitBlt(BackBuffer(), g.Col * 24 + 10, g.Row * 24 + 68, 14, 22, GhostStrip(),
           (g.Colour - 1) * 30, 0, SRCPAINT);
  }

  // The window shows nothing of the new board until the reveal; nested ticks take no
  // game step meanwhile and the options button is refused.
  Game.Running = false;
  Game.Busy = true;
  RevealBoard();
  Game.Busy = false;
  Game.Running = true;
  // During play the name field can neither take typing nor hold the focus the hero's
  // keys depend on.
  Form1->Edit1->SetEnabled(false);
}
