// Start-up: the form's handlers bound to their events, and FormCreate.
//
// FormCreate runs once, before the window opens, and prepares everything in a fixed
// order: the pictures before anything copies from them, the level tiles before a round
// can be built, the high-score table and the sounds before the first screen.
#include <functional>

#include "game/level_tiles.h"
#include "help/help_text.h"
#include "highscores/table.h"
#include "presentation/counters.h"
#include "presentation/play_area.h"
#include "presentation/sound_effects.h"
#include "shell/main_loop.h"
#include "state/difficulty.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"

TForm1::TForm1() : TForm("Form1") {
  BuildControls();
  OnCreate = [this] { FormCreate(); };
  OnPaint = [this] { FormPaint(); };
  OnClose = [this] { FormClose(); };
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Timer1->QuietState = TickQuietState;
  auto down = [this](TMouseButton b, TShiftState s, int x, int y) { Image2MouseDown(b, s, x, y); };
  auto up = [this](TMouseButton b, TShiftState s, int x, int y) { Image2MouseUp(b, s, x, y); };
  Image1->OnMouseDown = down;
  Image1->OnMouseUp = up;
  Image2->OnMouseDown = down;
  Image2->OnMouseUp = up;
  Edit1->OnChange = [this] { Edit1Change(); };
  OnMouseWheel = [this](int notches) { FormMouseWheel(notches); };
  OnKeyDown = [this](int vk) { FormKeyDown(vk); };
}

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
    for (int i = 1; i <= kHighScorePlaces; ++i) HighScores[i].Editing = false;
    Game.HoverItem = 0;
    Game.LastHoverItem = 0;
    Game.Running = false;
    Game.CanContinue = false;
    Game.Difficulty = kStartDifficulty;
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
