// The six sound effects' slots: which recording each index plays.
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
constexpr int kSoundCount = 6;

struct TSoundSlot {
  const uint8_t* Handle;  // the resource as found, nullptr when missing
  const uint8_t* Data;    // the loaded recording (a whole WAVE file); nullptr: silent
  size_t Size;
};

extern const char* const SoundNames[kSoundCount + 1];  // 1..6
extern TSoundSlot Sounds[kSoundCount + 1];             // 1..6
