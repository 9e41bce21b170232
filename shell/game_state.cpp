// The global game state and the reset that puts the whole program back to its start.
#include "shell/game_state.h"

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/level_maps.h"
#include "game/round_setup.h"
#include "help/help_text.h"
#include "highscores/table.h"
#include "shell/sound.h"

TGameState Game;

const uint16_t PowerDurations[5] = {0, 20000, 15000, 12000, 10000};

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
