// Recording the games of a run and replaying a recording: what the command line asks
// for, set up around the toolkit before the window opens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/seam/backend.h"
#include "platform/core/replay/recording_backend.h"
#include "platform/core/replay/replay_backend.h"
#include "platform/core/replay/replay_file.h"
#include "shell/replay_keeper.h"

// The start conditions of a run now: the program's version and system, the settings that
// change how it runs, and the high-score file as it lies in the data folder (which must
// be chosen first).
TReplayHeader StartConditions();

// Wraps backend in a recorder. recordFile: a file to record into from the start ("" for
// none); keepReplays: also keep the last game and the top ten's games in the data
// folder's replays/. Raises EInOutError when recordFile cannot be written.
std::unique_ptr<TRecordingBackend> StartRecording(std::unique_ptr<TBackend> backend,
                                                  const std::string& recordFile,
                                                  bool keepReplays);
// Completes the recording's files; what fails is said on stderr.
void EndRecording(TRecordingBackend& recorder);

// A recording read and checked, ready to be replayed: the game's files as they were when
// it began lie in a temporary folder of its own, which becomes the data folder, so the
// player's files are never read or written.
class TReplaySetup {
 public:
  // Reads the file. Raises EReplayFile with one line naming the file and what is wrong.
  explicit TReplaySetup(const std::string& path);
  ~TReplaySetup();
  TReplaySetup(const TReplaySetup&) = delete;
  TReplaySetup& operator=(const TReplaySetup&) = delete;

  const TReplayHeader& Header() const { return FContents.Header; }
  // A line for stderr when another version of the program made the recording (it may
  // then go another way); "" when this one did.
  std::string VersionNote() const;
  // A line for stderr when the recording is not complete (the program stopped writing
  // it, or the file is cut short inside a chunk): where it ends; "" when complete.
  std::string EndNote() const;
  const TReplayOverview& Overview() const { return FOverview; }
  bool Complete() const { return FContents.Complete; }
  // The replay backend over output (a copy of the stream: a seek back makes another). A
  // program that goes on long after the replay asked it to close has its event loop ended.
  std::unique_ptr<TReplayBackend> Backend(std::shared_ptr<TBackend> output, TReplayPace pace);
  // After Application.Initialize, before the form is made: the data folder and the
  // toolkit's settings as recorded. Raises EInOutError when the folder cannot be made.
  // Again for a run that starts over: the folder is made afresh.
  void Apply();

  // The part of the recording a viewer watches of game (1 the first; 0 the last, as
  // without --game): pace's PartStart, PartEnd, ShownGame and ShowFrom. Returns "" or,
  // where the recording holds no such game, one line saying so.
  std::string ChooseGame(uint32_t game, TReplayPace& pace) const;

  // After the run: the one line on the game and the outcome, and the exit code (0 every
  // digest matched, 1 one did not). A recording whose first digest already differs is
  // not this program's: that is a bad file (Problem() says why, exit code 2). game: the
  // game to sum up, where it is not the program's last.
  std::string SummaryLine(const TReplayBackend& replay, const TGameSummary* game = nullptr) const;
  int ExitCode(const TReplayBackend& replay) const;
  std::string Problem(const TReplayBackend& replay) const;

 private:
  std::string FPath;
  TReplayContents FContents;
  TReplayOverview FOverview;
  std::string FFolder;  // the temporary data folder
  std::shared_ptr<const std::string> FStream;  // the stream, taken from FContents once
};

// One line on a game of a recording: "extrem, level 1, score 230, lives 0, 61.3 s".
std::string GameLine(const TGameSummary& game);

// Plays a replay over output (the window, or the headless backend): the program runs in
// it as it ran when recorded. A viewer's seek back ends a run; the program is then set
// back to its state before start-up and the recording played again from its start,
// unseen, to the seek's target, in the same window.
class TReplayRunner {
 public:
  TReplayRunner(TReplaySetup& setup, std::unique_ptr<TBackend> output, TReplayPace pace);
  ~TReplayRunner();
  // Called with each run's replay backend before its program starts.
  std::function<void(TReplayBackend&)> OnRun;
  // Plays to the end. The program of the last run is still up afterwards, for the line
  // that sums it up, until Finish. Raises what Apply raises (all shut down then).
  void Run();
  void Finish();
  TReplayBackend& Replay() { return *FReplay; }
  std::string SummaryLine() const;
  int ExitCode() const { return FSetup.ExitCode(*FReplay); }
  std::string Problem() const { return FSetup.Problem(*FReplay); }
  // Every game the replay went through, as each ended (the last one maybe unfinished).
  const std::vector<TGameSummary>& Games() const { return FGames; }

 private:
  TReplaySetup& FSetup;
  std::shared_ptr<TBackend> FOutput;
  TReplayPace FPace;
  TReplayBackend* FReplay = nullptr;
  bool FUp = false;
  std::vector<TGameSummary> FGames;
  // The game shown, summed up as the next one began.
  bool FShownDone = false;
  TGameSummary FShown;
};
