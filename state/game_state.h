// The one global game state: progress, flags, help-page and hover fields, clocks, drag.
//
// All of it is zero when the program starts; FormCreate sets the start values. Fields
// keep their widths: 8-bit values wrap at 256, the score at 65536, clock values are the
// platform's unsigned 32-bit milliseconds and every interval is an unsigned difference.
#pragma once

#include <cstdint>

// The page on the menu panel; mpNone while another screen (play, the high-score table,
// the help page) has the play area.
enum TMenuPage : uint8_t { mpNone = 0, mpMain = 1, mpSettings = 2 };

// Studs a menu page can use: items 4..11 of the hotspots, one check mark each.
constexpr int kMenuItems = 8;

struct TGameState {
  // Progress.
  uint8_t Level;  // 1..8
  uint8_t Lives;
  uint16_t Score;      // additions wrap modulo 65536
  uint8_t SpeedBase;   // 2..6 pixels per game step, shared by hero and ghosts
  uint8_t Difficulty;  // 1..4, a row of Difficulties (state/difficulty.h)
  uint16_t TimeLeft;   // seconds left in the round
  uint16_t PillsLeft;  // pills and power pills still on the board
  bool PowerMode;
  uint32_t PowerStart;  // clock when the last power pill was eaten
  uint8_t GhostsEaten;  // 0..6 in the current power period
  uint8_t AnimPhase;    // wraps 255 -> 0; in play its low bit picks the sprite frames

  // Control flags.
  bool Running;      // a round is being played: clocks run, game steps are taken
  bool CanContinue;  // a game paused by the main menu can be resumed
  bool Busy;         // a blocking animation sequence is running
  bool Hidden;       // hidden by the boss key or the hide button
  bool SoundOn;
  TMenuPage MenuPage;

  // Help page.
  bool HelpShowing;        // the page is on screen and its scroll keys act
  uint16_t HelpTopLine;    // first help line shown
  uint8_t HelpScrollHeld;  // scroll command repeated while a mouse button is held, 0 none

  // Menu and hover.
  bool MenuMarks[kMenuItems + 1];  // 1..8: check mark of menu item k + 3
  uint8_t HoverItem;               // 0..11, hotspot under the cursor
  uint8_t LastHoverItem;           // the hover item as the previous tick left it

  // Clocks, set only by GameTick and never reset.
  uint32_t LastSecond;
  uint32_t LastAnimStep;
  uint32_t LastGameStep;

  // Window drag.
  bool Dragging;
  int16_t DragCursorX, DragCursorY;  // cursor on the screen when the drag began
  int16_t DragLeft, DragTop;         // the window's edges when the drag began
};

extern TGameState Game;
