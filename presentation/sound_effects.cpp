// Playing the six sound effects.
#include "presentation/sound_effects.h"

#include "platform/core/system/resources.h"
#include "platform/core/toolkit/toolkit.h"
#include "state/game_state.h"
#include "state/sounds.h"

void LoadSounds() {
  // A missing recording is not reported: it only silences its own index.
  for (int i = 1; i <= kSoundCount; ++i) {
    std::span<const uint8_t> r = FindResource("WAVE", SoundNames[i]);
    Sounds[i].Handle = r.empty() ? nullptr : r.data();
    if (Sounds[i].Handle) {
      Sounds[i].Data = r.data();
      Sounds[i].Size = r.size();
    }
  }
}

void PlaySoundEffect(uint8_t index) {
  if (!Game.SoundOn) return;
  if (index < 1 || index > kSoundCount || !Sounds[index].Data) return;
  sndPlaySoundA(Sounds[index].Data, Sounds[index].Size);
}
