// The hero: the board lookup, cell-by-cell movement under the arrow keys, eating.
//
// The hero moves only while an arrow key is held and stops on the next cell once it is
// released: a cell step, once begun, always runs to its end and cannot be reversed, and
// it never begins towards a blocked cell, so the hero never stands in a wall and never
// leaves the board. The offset is reset to 0 (not carried over) when it passes 23, so a
// cell takes ceil(24 / speed) game steps.
#include "game/hero.h"

#include <cstdlib>

#include "game/round_flow.h"
#include "platform/core/toolkit/toolkit.h"
#include "presentation/counters.h"
#include "presentation/sound_effects.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/sounds.h"

TCellState CellAt(int8_t col, int8_t row) {
  if (col < 1 || col > kMapCols || row < 1 || row > kMapRows) return csBlocked;
  return Board[(row - 1) * kMapCols + col - 1];
}

void EatCell(uint8_t col, uint8_t row) {
  TCellState& cell = Board[row * kMapCols + col];
  switch (cell) {
    case csPill:
      Game.Score = uint16_t(Game.Score + CurrentDifficulty().PillValue);
      PlaySoundEffect(sndPoint);
      --Game.PillsLeft;
      break;
    case csPowerPill:
      PlaySoundEffect(sndXtra);
      Game.Score = uint16_t(Game.Score + CurrentDifficulty().PowerPillValue);
      --Game.PillsLeft;
      // A second power pill during power mode only restarts the clock.
      Game.PowerStart = GetTickCount();
      Game.PowerMode = true;
      Player.SpeedBonus = uint8_t(CurrentDifficulty().SpeedBonus + 1);
      break;
    default: break;
  }
  cell = csEmpty;
  DrawCounter(kScoreX, kCounterTop, Game.Score, kScoreCells);
}

namespace {

bool KeyHeld(int vk) { return GetAsyncKeyState(vk) < 0; }

// The four neighbours of the hero's cell, in CellAt's 1-based numbers.
bool OpenLeft() { return CellAt(int8_t(Player.Col), int8_t(Player.Row + 1)) != csBlocked; }
bool OpenUp() { return CellAt(int8_t(Player.Col + 1), int8_t(Player.Row)) != csBlocked; }
bool OpenRight() { return CellAt(int8_t(Player.Col + 2), int8_t(Player.Row + 1)) != csBlocked; }
bool OpenDown() { return CellAt(int8_t(Player.Col + 1), int8_t(Player.Row + 2)) != csBlocked; }

}  // namespace

bool StepPlayer() {
  if (CheckRoundEnd()) return true;

  const int speed = Game.SpeedBase + Player.SpeedBonus;
  if (Player.OffsetX != 0 || Player.OffsetY != 0) {
    Player.OffsetX = int8_t(Player.OffsetX + speed * Player.DirX);
    Player.OffsetY = int8_t(Player.OffsetY + speed * Player.DirY);
    if (std::abs(Player.OffsetX) > 23) {
      Player.OffsetX = 0;
      Player.Col = uint8_t(Player.Col + Player.DirX);
      Player.Facing = Player.DirX < 0 ? 3 : 1;
      EatCell(Player.Col, Player.Row);
    }
    if (std::abs(Player.OffsetY) > 23) {
      Player.OffsetY = 0;
      Player.Row = uint8_t(Player.Row + Player.DirY);
      Player.Facing = Player.DirY < 0 ? 0 : 2;
      EatCell(Player.Col, Player.Row);
    }
    return false;  // no keys are read between cells
  }

  Player.DirX = 0;
  Player.DirY = 0;
  // Only while the form itself holds the focus: not while another application is
  // active or the name field has it.
  if (Form1->Focused()) {
    // In this order, each overriding the one before on its axis: right beats left,
    // down beats up, and a horizontal step beats a vertical one.
    if (KeyHeld(VK_LEFT) && OpenLeft()) Player.DirX = -1;
    if (KeyHeld(VK_UP) && OpenUp()) Player.DirY = -1;
    if (KeyHeld(VK_RIGHT) && OpenRight()) Player.DirX = 1;
    if (KeyHeld(VK_DOWN) && OpenDown()) Player.DirY = 1;
    if (Player.DirX != 0 && Player.DirY != 0) Player.DirY = 0;
  }
  // A step just chosen already moves the hero in this game step.
  Player.OffsetX = int8_t(Player.OffsetX + speed * Player.DirX);
  Player.OffsetY = int8_t(Player.OffsetY + speed * Player.DirY);
  return false;
}
