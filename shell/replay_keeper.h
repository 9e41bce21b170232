// The games of a run as a recording and a replay see them: where each one starts and
// ends and what it came to; and, in the user's data folder, the recordings kept of the
// last game and of the games that made the top ten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The last game so far (or the one still going on).
const TGameSummary& LastGame();
// The last game with the state as it is now filled in, where it has not ended.
TGameSummary LastGameNow();

// From the first game on, the recorder also writes into a file of this run's own in
// folder, last-<process id>.wuzrec, which becomes folder/last.wuzrec at the run's end
// (FinishRecording); one that a run left that no longer runs becomes last.wuzrec when
// the next run's first game begins (unless last.wuzrec is newer: it then goes). Each
// entry of the top ten gets the recording of the game that made it,
// folder/place-N.wuzrec, moved along and dropped as the table changes (under the table's
// save lock, so that games saving into one table keep the files in line with it). The
// folder is held as THeldFolder holds it: made when there is none, another user's link
// or folder refused. Raises EInOutError (nothing is then kept). nullptr: none of that.
void KeepReplaysIn(TRecordingBackend* recorder, const std::string& folder);
// Ends the recording at the run's end: the recorder completes its files (see
// TRecordingBackend::Finish, whose lines are returned), the run's own file becomes
// last.wuzrec, and nothing more is kept.
std::vector<std::string> FinishRecording(TRecordingBackend& recorder);
