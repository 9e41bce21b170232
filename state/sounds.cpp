// The six sound effects' slots and the names of their recordings.
#include "state/sounds.h"

const char* const SoundNames[kSoundCount + 1] = {"",     "SCHALTER1", "SCHALTER2", "INCOMING",
                                                 "XTRA", "RECO",      "POINT"};

TSoundSlot Sounds[kSoundCount + 1];
