// The top-ten table in memory and in its file "HIGHSCORE.DAT".
#pragma once

#include <cstdint>

#include "platform/short_string.h"

struct THighScoreEntry {
  TShortString<10> Name;  // Windows-1252
  uint32_t Score;
  uint8_t Mode;  // difficulty 1..4 at which the score was made
  bool Editing;  // the player is typing this entry's name
};

extern THighScoreEntry HighScores[11];               // 1..10, best first
extern const char* const DefaultHighScoreNames[11];  // 1..10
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
