// Playing the six sound effects: loaded once at start-up, played by index, one at a time.
#pragma once

#include <cstdint>

// Called once by FormCreate.
void LoadSounds();
// Plays effect 1..6 at once without waiting, cutting off the one playing; nothing while
// sound is off or the effect is missing.
void PlaySoundEffect(uint8_t index);
