// The scheduler: Timer1Timer and GameTick.
//
// One 24 ms timer drives everything. GameTick reads the clock afresh for every test and
// compares unsigned 32-bit differences, so the wrap of the clock never disturbs it. Its
// three timestamps are set only here and never reset: the first tick of play after any
// pause finds every interval overdue and catches up exactly one step of each kind.
#include "shell/main_loop.h"

#include "game/ghosts.h"
#include "game/hero.h"
#include "help/help_page.h"
#include "highscores/screen.h"
#include "menus/menu_pages.h"
#include "shell/commands.h"
#include "shell/key_polls.h"
#include "shell/replay_keeper.h"
#include "presentation/board_drawing.h"
#include "presentation/counters.h"
#include "presentation/play_area.h"
#include "shell/window_handling.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"

void TForm1::Timer1Timer() {
  if (Game.Dragging) DragMove();
  UpdateHover();
  GameTick();
}

bool AdvancePlay() {
  if (!Game.Running || Game.Hidden) return false;
  // Tested once: a countdown that stops the round below still lets the animation, the
  // end of power mode and the forced game step of this tick run.
  bool forced = false;
  if (GetTickCount() - Game.LastSecond >= 1000) {
    Game.LastSecond = GetTickCount();
    if (CurrentDifficulty().TimeCounts) --Game.TimeLeft;
    if (Game.TimeLeft == 0) {
      Game.Running = false;
      forced = true;
    }
    // Redrawn every second on every difficulty, changed or not.
    DrawCounter(kTimeX, kCounterTop, Game.TimeLeft, kTimeCells);
  }
  if (GetTickCount() - Game.LastAnimStep >= 300) {
    Game.LastAnimStep = GetTickCount();
    ++Game.AnimPhase;
  }
  if (GetTickCount() - Game.PowerStart > CurrentDifficulty().PowerTime && Game.PowerMode) {
    Game.PowerMode = false;
    Player.SpeedBonus = CurrentDifficulty().SpeedBonus;
    for (int i = 1; i <= kGhostSlots; ++i) Ghosts[i].Eaten = false;
    Game.GhostsEaten = 0;
  }
  // More than 46 ms: with ticks 24 ms apart, every second tick.
  if (GetTickCount() - Game.LastGameStep > 46 || forced) {
    Game.LastGameStep = GetTickCount();
    TakeGameStep();
    // A round that ended in the step has already run its closing sequence and the next
    // round's reveal; Running is true again if that round is on.
    return Game.Running;
  }
  return false;
}

void TakeGameStep() {
  StepGhosts();
  // A game that ended in the hero's step goes on to the high-score entry or the main
  // menu.
  if (StepPlayer()) {
    GameEnds();
    ShowGameEnd();
  }
}

void GameTick() {
  // The boss key, the end of a name entry.
  RunKeyPolls(TickKeyPolls, ppBeforePlay);

  // Play: a game step taken is drawn and shown at once.
  if (AdvancePlay()) {
    DrawBoard();
    DrawActors();
    PresentBoard();
  }

  // The help keys, then held mouse scrolling: independent of them, so a page and lines
  // can scroll in one tick.
  RunKeyPolls(TickKeyPolls, ppAfterPlay);
  if (Game.HelpShowing && Game.HelpScrollHeld != 0) ScrollHelp(THelpCommand(Game.HelpScrollHeld));
}

bool TickQuietState(TTickState& state) {
  // Something moves on its own: play, a drag, held help scrolling.
  if ((Game.Running && !Game.Hidden) || Game.Dragging || Game.HelpScrollHeld != 0) return false;
  // A key the tick acts on is down.
  if (KeyPollWouldAct(TickKeyPolls)) return false;
  // Otherwise the tick is the hover test alone (AdvancePlay returns at once), which
  // reads the cursor, the window's place, the page on the panel and the hover items.
  state[0] = (uint64_t(uint32_t(Form1->Left())) << 32) | uint32_t(Form1->Top());
  state[1] = uint64_t(Game.MenuPage) | uint64_t(Game.HoverItem) << 8 |
             uint64_t(Game.LastHoverItem) << 16 | uint64_t(Game.Hidden) << 24 |
             uint64_t(Game.Running) << 25 | uint64_t(Game.HelpShowing) << 26 |
             uint64_t(Form1->Edit1->Enabled()) << 27;
  return true;
}
