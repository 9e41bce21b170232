// Start-up and the 24 ms tick: FormCreate and Timer1Timer are TForm1's handlers.
#pragma once

// Runs on every timer tick after the drag move and the hover test: the boss key, the end
// of a name entry, the play clocks and game step, the help keys.
void GameTick();
