// The 24 ms tick: Timer1Timer is TForm1's handler; GameTick and its play section.
#pragma once

#include "platform/core/toolkit/toolkit.h"

// Runs on every timer tick after the drag move and the hover test: the boss key, the end
// of a name entry, the play section and the drawing of its game step, the help keys.
void GameTick();
// The play section of GameTick, while a round is on and the window is not hidden: the
// countdown, the animation phase, the end of power mode and, when one is due, a game
// step. True when a game step was taken and the round is still on: GameTick then draws
// it. Without a round on, or hidden, it does nothing and returns false.
bool AdvancePlay();
// One game step, as AdvancePlay takes it when one is due: the ghosts, then the hero
// (with the end-of-round checks, and what follows the end of a game).
void TakeGameStep();
// Timer1's QuietState: true, with everything else the tick reads in state, while the
// tick can change nothing unless input arrives (no round in play on a shown window, no
// drag, no held scrolling, none of the keys it acts on down).
bool TickQuietState(TTickState& state);
