// The flow of a game: when a round ends and what follows it (the next level, a lost
// life or the end of the game), and the two ways into play from the main menu.
//
// An end of round is found at the head of a game step and runs to completion inside it:
// the banner, the wipe and the next round's setup and reveal all happen before the
// step returns, so the hero can already begin to move on the new board in that step.
#include "game/round_flow.h"

#include "game/round_setup.h"
#include "presentation/banners.h"
#include "presentation/counters.h"
#include "presentation/sound_effects.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/level_maps.h"
#include "state/sounds.h"

// Windows-1252 bytes; these happen to be plain ASCII.
const TRoundEndText RoundEndTexts[5] = {
    {"", ""},
    {">>> Super <<<", "Du hast es geschafft !"},
    {">> Schade <<", "Versuchs nochmal !"},
    {"> TIME OUT <", "Versuchs nochmal !"},
    {"> GAME OVER <", "Oh wie Schade ..."},
};

bool CheckRoundEnd() {
  // Each test sees the state the one before left: after a cleared, caught or timed-out
  // round the next round is already set up (Caught clear, full time, new pills), so
  // nothing fires twice, and a round whose last pill went in the step the hero was
  // caught counts as cleared.
  if (Game.PillsLeft == 0) EndRound(rkCleared);
  if (Player.Caught && Game.Lives > 1) EndRound(rkCaught);
  if (Game.TimeLeft == 0 && Game.Lives > 1) EndRound(rkTimeOut);
  if (Game.Lives == 1 && (Player.Caught || Game.TimeLeft == 0)) {
    EndRound(rkGameOver);
    return true;
  }
  return false;
}

void EndRound(TRoundEndKind kind) {
  Game.Running = false;
  Game.AnimPhase = 0;  // the banner's pulse phase
  Game.Busy = true;
  PulseBanner(RoundEndTexts[kind].Title, RoundEndTexts[kind].Subtitle);
  ShrinkBanner();
  PlaySoundEffect(sndReco);
  WipeBoard();
  Game.Busy = false;

  if (kind == rkCleared) {
    ++Game.Level;
    if (Game.Level > kLevelCount) {
      // Every completed cycle through the eight levels makes the game faster.
      Game.Level = 1;
      if (Game.SpeedBase < 6) ++Game.SpeedBase;
    }
  } else {
    --Game.Lives;
    DrawCounter(kLivesX, kCounterTop, Game.Lives, kLivesCells);
  }

  // After the last life play stays off (Running false, no game to continue); the high
  // score table or the main menu follows as soon as the game step returns.
  if (kind < rkGameOver) {
    PlaySoundEffect(sndReco);
    StartRound();
  }
}

void NewGame() {
  Game.Score = 0;
  Game.Level = 1;
  Game.Lives = 3;
  Game.SpeedBase = 2;
  Player.SpeedBonus = CurrentDifficulty().SpeedBonus;
  Game.Running = true;  // StartRound clears it again before anything else can run
  // The time box shows what TimeLeft holds now; the new limit appears at the first
  // countdown step after the reveal.
  DrawCounter(kLivesX, kCounterTop, Game.Lives, kLivesCells);
  DrawCounter(kScoreX, kCounterTop, Game.Score, kScoreCells);
  DrawCounter(kTimeX, kCounterTop, Game.TimeLeft, kTimeCells);
  Game.CanContinue = false;
  Game.MenuPage = mpNone;
  StartRound();
}

void ContinueGame() {
  // Also ends a name entry still open, without saving it.
  Form1->Edit1->SetEnabled(false);
  Game.Running = true;
  Game.CanContinue = false;
  Game.MenuPage = mpNone;
  // Nothing is drawn: the next game step paints the board over the menu panel.
}
