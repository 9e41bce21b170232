// The sound effects: on and off, one voice, missing recordings, after the close.
#include <gtest/gtest.h>

#include "presentation/sound_effects.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/sounds.h"
#include "tests/support/program.h"

TEST(Sound, PlaysByIndexOnlyWhileSoundIsOn) {
  TProgram p;
  p.ClearSounds();
  PlaySoundEffect(sndXtra);
  PlaySoundEffect(sndPoint);  // a new request replaces the one still sounding
  Game.SoundOn = false;
  PlaySoundEffect(sndIncoming);
  EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndXtra, sndPoint}));
}

TEST(Sound, AMissingRecordingSilencesOnlyItsOwnIndex) {
  TProgram p;
  for (int i = 1; i <= 6; ++i) EXPECT_NE(Sounds[i].Data, nullptr) << SoundNames[i];
  p.ClearSounds();
  Sounds[sndIncoming].Data = nullptr;
  PlaySoundEffect(sndIncoming);
  PlaySoundEffect(sndReco);
  PlaySoundEffect(0);  // out of range: nothing, and nothing read outside the table
  PlaySoundEffect(7);
  EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndReco}));
}

TEST(Sound, RequestsAfterTheCloseStaySilent) {
  TProgram p;
  p.ClearSounds();
  Form1->Close();
  PlaySoundEffect(sndXtra);
  EXPECT_TRUE(p.SoundsPlayed().empty());
  EXPECT_TRUE(Application.Terminated());
}
