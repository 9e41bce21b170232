// Start-up and the scheduler: FormCreate, Timer1Timer and GameTick.
//
// One 24 ms timer drives everything. GameTick reads the clock afresh for every test and
// compares unsigned 32-bit differences, so the wrap of the clock never disturbs it. Its
// three timestamps are set only here and never reset: the first tick of play after any
// pause finds every interval overdue and catches up exactly one step of each kind.
#include "shell/main_loop.h"

#include <functional>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/level_maps.h"
#include "help/help_page.h"
#include "help/help_text.h"
#include "highscores/screen.h"
#include "highscores/table.h"
#include "menus/menu_pages.h"
#include "presentation/board_drawing.h"
#include "presentation/counters.h"
#include "shell/form.h"
#include "shell/game_state.h"
#include "shell/sound.h"
#include "shell/window.h"
#include "shell/window_handling.h"

void TForm1::FormCreate() {
  // A step that fails is reported and start-up goes on with the next one, so the window
  // is always fully set up and usable (a broken picture or an unreadable high-score file
  // costs only what it touches).
  auto step = [](const std::function<void()>& f) { Application.Guard(f); };

  step([] { Randomize(); });
  step([this] {
    SetWidth(642);
    SetHeight(460);
  });
  step([] { PreparePictures(); });
  step([this] {
    Image1->Height = Height() - 5;
    Image1->Width = Width() - 5;
    Image1->Top = 3;
    Image1->Left = 3;
  });
  step([this] {
    BitBlt(&Image1->Canvas, 0, 0, Width() - 5, Height() - 5, &Image1->Canvas, 0, 0, BLACKNESS);
    BitBlt(&Image1->Canvas, 0, 0, 640, 60, &Image2->Canvas, 0, 0, SRCCOPY);
    Image1->Repaint();
  });
  step([this] {
    Game.Dragging = false;
    for (int i = 1; i <= 10; ++i) HighScores[i].Editing = false;
    Game.HoverItem = 0;
    Game.LastHoverItem = 0;
    Game.Running = false;
    Game.CanContinue = false;
    Game.Difficulty = 2;
    Edit1->SetEnabled(false);
    Game.SoundOn = true;
    Game.Hidden = false;
  });
  // The title bar shows 3 lives, score 0 and time 120 until the first game starts,
  // although the state still holds zeros.
  step([] {
    DrawCounter(kLivesX, kCounterTop, 3, kLivesCells);
    DrawCounter(kScoreX, kCounterTop, 0, kScoreCells);
    DrawCounter(kTimeX, kCounterTop, 120, kTimeCells);
  });
  step([] { BuildLevelTiles(); });
  step([] { LoadHelpText(); });
  step([] { LoadHighScores(); });
  step([] {
    Game.Busy = false;
    Game.HelpShowing = false;
    Game.HelpScrollHeld = 0;
    Game.HelpTopLine = 1;
    Game.MenuPage = mpMain;
  });
  step([] { LoadSounds(); });
  step([] { PaintBackground(mpMain); });
}

void TForm1::Timer1Timer() {
  if (Game.Dragging) DragMove();
  UpdateHover();
  GameTick();
}

namespace {
bool KeyHeld(int vk) { return GetAsyncKeyState(vk) < 0; }
}  // namespace

void GameTick() {
  // Boss key. Both calls return only once F12 is up, so one press acts once.
  if (KeyHeld(VK_F12)) {
    if (Game.Hidden)
      RestoreWindow();
    else
      HideWindow(hmCollapse);
  }

  // End of a name entry.
  if (Form1->Edit1->Enabled() && KeyHeld(VK_RETURN)) EndNameEntry();

  // Play, tested once: a countdown that stops the round below still lets the animation,
  // the end of power mode and the forced game step of this tick run.
  if (Game.Running && !Game.Hidden) {
    bool forced = false;
    if (GetTickCount() - Game.LastSecond >= 1000) {
      Game.LastSecond = GetTickCount();
      if (Game.Difficulty > 2) --Game.TimeLeft;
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
    if (GetTickCount() - Game.PowerStart > PowerDurations[Game.Difficulty] && Game.PowerMode) {
      Game.PowerMode = false;
      Player.SpeedBonus = SpeedBonusByDifficulty[Game.Difficulty];
      for (int i = 1; i <= 6; ++i) Ghosts[i].Eaten = false;
      Game.GhostsEaten = 0;
    }
    // More than 46 ms: with ticks 24 ms apart, every second tick.
    if (GetTickCount() - Game.LastGameStep > 46 || forced) {
      Game.LastGameStep = GetTickCount();
      StepGhosts();
      StepPlayer();
      // A round that ended inside StepPlayer has already run its closing sequence and
      // the next round's reveal; Running is true again if that round is on.
      if (Game.Running) {
        DrawBoard();
        DrawActors();
        PresentBoard();
      }
    }
  }

  // Help keys: five independent tests, so a page and a line can scroll in one tick.
  if (Game.HelpShowing) {
    if (KeyHeld(VK_PRIOR)) ScrollHelp(hcPageUp);
    if (KeyHeld(VK_NEXT)) ScrollHelp(hcPageDown);
    if (KeyHeld(VK_UP)) ScrollHelp(hcLineUp);
    if (KeyHeld(VK_DOWN)) ScrollHelp(hcLineDown);
    if (Game.HelpScrollHeld != 0) ScrollHelp(THelpCommand(Game.HelpScrollHeld));
  }
}
