// The top-ten table's file "HIGHSCORE.DAT": loading and saving HighScores.
#pragma once

#include <cstdint>

#include "state/high_scores.h"

extern const char* const DefaultHighScoreNames[kHighScorePlaces + 1];  // 1..10
extern const uint8_t NameShiftStart;

// Called once by FormCreate: reads the file, or builds the default table and writes it
// when there is no file. Raises EInOutError (platform/files.h) when an existing file
// cannot be opened (the defaults then stand in memory, the file is left alone) or read
// (the entries before the failing record are loaded); the message says which and how many.
void LoadHighScores();
// Writes all ten entries to the file, replacing it only once the new one is complete.
// Called by LoadHighScores for the defaults and by EndNameEntry. Raises EInOutError;
// the previous file is then exactly as it was.
void SaveHighScores();
