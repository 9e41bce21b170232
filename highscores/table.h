// The top-ten table's file "HIGHSCORE.DAT": loading and saving HighScores.
#pragma once

#include <cstdint>

#include "state/high_scores.h"

extern const char* const DefaultHighScoreNames[kHighScorePlaces + 1];  // 1..10
extern const uint8_t NameShiftStart;

// Called once by FormCreate: reads the file, or builds the default table and writes it
// when there is no file. Raises EInOutError (platform/core/system/files.h) when an existing file
// cannot be opened or is not a regular file (the defaults then stand in memory, the file
// is never written), cannot be read (the entries before the failing record are loaded)
// or holds entries no game writes (they are loaded as they are); the message says
// which and how many. A file that did not load or holds such entries is copied aside
// (HIGHSCORE.DAT.damaged) before the first save replaces it.
void LoadHighScores();
// Writes all ten entries to the file, replacing it only once the new one is complete.
// Called by LoadHighScores for the defaults. Raises EInOutError; the previous file is
// then exactly as it was.
void SaveHighScores();
// The save after the entry at place (1..10) was named, called by EndNameEntry. When
// another game saved since this one read the file, the entry is placed into that
// table by the top-ten rule and the result becomes the table in memory and in the
// file: true then (the screen must show it). Raises EInOutError as SaveHighScores.
bool SaveHighScoresWithNewEntry(int place);

// Called by each save while it still holds the save lock, once the new table (HighScores)
// is in the file, so that what is kept beside the table follows it before another game's
// save can change it again: before is the table the file held until then (1..10, as read
// just before it was replaced, other games' entries included), added the entry this save
// added (nullptr: none). nullptr: nothing is called.
using TTableSavedHook = void (*)(const THighScoreEntry* before, const THighScoreEntry* added);
extern TTableSavedHook TableSavedHook;
