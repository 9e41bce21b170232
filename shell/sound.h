// The six sound effects: loaded once at start-up, played by index, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
  sndSchalter1 = 1,
  sndSchalter2 = 2,
  sndIncoming = 3,
  sndXtra = 4,
  sndReco = 5,
  sndPoint = 6,
};

struct TSoundSlot {
  const uint8_t* Handle;  // the resource as found, nullptr when missing
  const uint8_t* Data;    // the loaded recording (a whole WAVE file); nullptr: silent
  size_t Size;
};

extern const char* const SoundNames[7];  // 1..6
extern TSoundSlot Sounds[7];             // 1..6

// Called once by FormCreate.
void LoadSounds();
// Plays effect 1..6 at once without waiting, cutting off the one playing; nothing while
// sound is off or the effect is missing.
void PlaySoundEffect(uint8_t index);
