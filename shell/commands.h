// What the hotspots do, and what follows a game: the one place where the screens switch
// to each other.
#pragma once

#include <cstdint>

// The command of hotspot item 0..11 as the page on the panel has it: the title-bar
// buttons, then the stud's sound and action. Called by Image2MouseDown with the item
// the last tick's hover test found; 0 and dead studs do nothing.
void RunHotspotCommand(uint8_t item);
// The pause key (Escape or P) in the window: during play it does what the options button
// does then (the game pauses on the main page); anywhere else nothing.
void PauseKeyCommand();
// After the game step in which the last life was lost: the name entry of a new high
// score, or the main menu.
void ShowGameEnd();
