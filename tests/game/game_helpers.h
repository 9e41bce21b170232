// Small helpers shared by the game's tests: starting a level, taking game steps,
// shaping the board and placing figures by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/level_tiles.h"
#include "game/round_flow.h"
#include "game/round_setup.h"
#include "presentation/sound_effects.h"
#include "shell/main_loop.h"
#include "state/board.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/level_maps.h"
#include "state/sounds.h"
#include "tests/support/program.h"

namespace game_test {

struct TCell {
  int Col, Row;
};

// A new game on the given difficulty, then (if not level 1) a fresh round of level.
inline void StartLevel(uint8_t level, uint8_t difficulty = 2) {
  Game.Difficulty = difficulty;
  NewGame();
  if (level != 1) {
    Game.Level = level;
    StartRound();
  }
}

// Runs the real handlers until GameTick has taken its next game step.
inline void NextGameStep(TProgram& p) {
  const uint32_t before = Game.LastGameStep;
  ASSERT_TRUE(p.RunUntilTrue([&] { return Game.LastGameStep != before; }, 5000));
}

// The game step of GameTick without the drawing, for checks right at its end.
inline void GameStep() { TakeGameStep(); }

inline void RemoveGhosts() {
  for (int i = 1; i <= 6; ++i) Ghosts[i].Colour = 0;
}

inline void PutHero(int col, int row) {
  Player.Col = uint8_t(col);
  Player.Row = uint8_t(row);
  Player.DirX = Player.DirY = 0;
  Player.OffsetX = Player.OffsetY = 0;
}

inline TGhost& PutGhost(int slot, int col, int row, int dirX, int dirY, int offX = 0,
                        int offY = 0) {
  TGhost& g = Ghosts[slot];
  g = {};
  g.Colour = uint8_t((slot - 1) % 5 + 1);
  g.Col = int8_t(col);
  g.Row = int8_t(row);
  g.DirX = int8_t(dirX);
  g.DirY = int8_t(dirY);
  g.OffsetX = int8_t(offX);
  g.OffsetY = int8_t(offY);
  return g;
}

inline TCellState& BoardAt(int col, int row) { return Board[row * kMapCols + col]; }

inline bool OpenCell(int col, int row) {
  return col >= 0 && col < kMapCols && row >= 0 && row < kMapRows && BoardAt(col, row) != csBlocked;
}

inline int PillsOnBoard() {
  return int(std::count_if(std::begin(Board), std::end(Board),
                           [](TCellState c) { return c == csPill || c == csPowerPill; }));
}

// Every pill eaten except those at the given cells (which hold a pill afterwards).
inline void LeavePillsOnlyAt(std::initializer_list<TCell> cells) {
  for (TCellState& c : Board)
    if (c == csPill || c == csPowerPill) c = csEmpty;
  for (TCell c : cells) BoardAt(c.Col, c.Row) = csPill;
  Game.PillsLeft = uint16_t(cells.size());
}

// A board of walls with only the given cells open (empty floor).
inline void OnlyOpen(std::initializer_list<TCell> cells) {
  for (TCellState& c : Board) c = csBlocked;
  for (TCell c : cells) BoardAt(c.Col, c.Row) = csEmpty;
}

inline int Count(const std::vector<int>& v, int x) {
  return int(std::count(v.begin(), v.end(), x));
}

}  // namespace game_test
