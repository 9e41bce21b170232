// The games of a run as a recording and a replay see them: where each one starts and
// ends and what it came to; and, in the user's data folder, the recordings kept of the
// last game and of the games that made the top ten.
#pragma once

#include <cstdint>
#include <string>

class TRecordingBackend;

struct TGameSummary {
  bool Played = false;  // a game started
  bool Ended = false;   // the last one came to its end
  uint8_t Difficulty = 0, Level = 0, Lives = 0;
  uint16_t Score = 0;
  uint64_t StartClock = 0, EndClock = 0;  // on the recording's clock
};

// Where a game starts (before anything of it is set up) and where it ends (the game is
// over, before the table or the menu follows).
void GameBegins();
void GameEnds();
// After a name entry was saved: the table may hold a new entry, and entries below it
// moved down.
void NameEntrySaved();

// The last game so far (or the one still going on).
const TGameSummary& LastGame();
// The last game with the state as it is now filled in, where it has not ended.
TGameSummary LastGameNow();

// From the first game on, the recorder also writes into folder/last.wuzrec, and each
// entry of the top ten gets the recording of the game that made it, folder/place-N.wuzrec
// (moved along and dropped as the table changes). nullptr: none of that.
void KeepReplaysIn(TRecordingBackend* recorder, std::string folder);
