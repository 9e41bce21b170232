// The six sound effects, and the close handler that releases them.
#include "shell/sound.h"

#include "platform/resources.h"
#include "shell/form.h"
#include "shell/game_state.h"

const char* const SoundNames[7] = {"", "SCHALTER1", "SCHALTER2", "INCOMING", "XTRA", "RECO", "POINT"};

TSoundSlot Sounds[7];

void LoadSounds() {
  // A missing recording is not reported: it only silences its own index.
  for (int i = 1; i <= 6; ++i) {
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
  if (index < 1 || index > 6 || !Sounds[index].Data) return;
  sndPlaySoundA(Sounds[index].Data, Sounds[index].Size);
}

void TForm1::FormClose() {
  // A sequence still finishing after the close may request a sound: the released slots
  // then keep it silent.
  for (int i = 1; i <= 6; ++i) {
    Sounds[i].Data = nullptr;
    Sounds[i].Size = 0;
  }
}
