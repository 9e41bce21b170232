// Putting the whole program back to its state before start-up, for tests that boot it
// again and again in one process.
#include "shell/program_reset.h"

#include "game/ghosts.h"
#include "state/board.h"
#include "state/figures.h"
#include "state/game_state.h"
#include "state/help_lines.h"
#include "state/high_scores.h"
#include "state/level_maps.h"
#include "state/sounds.h"

void ResetProgramState() {
  Game = {};
  ResetLevelMaps();
  for (TCellState& c : Board) c = csEmpty;
  Player = {};
  for (TGhost& g : Ghosts) g = {};
  for (TScorePopup& p : ScorePopups) p = {};
  ResetGhostSpawns();
  for (THighScoreEntry& e : HighScores) e = {};
  for (THelpLine& l : HelpLines) l = {};
  HelpLineCount = 0;
  for (TSoundSlot& s : Sounds) s = {};
}
