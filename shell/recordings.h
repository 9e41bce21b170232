// Recording the games of a run and replaying a recording: what the command line asks
// for, set up around the toolkit before the window opens.
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/recording_backend.h"
#include "platform/core/replay_backend.h"
#include "platform/core/replay_file.h"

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
  // The replay backend over output (the stream handed over: call once).
  std::unique_ptr<TReplayBackend> Backend(std::unique_ptr<TBackend> output, TReplayPace pace);
  // After Application.Initialize, before the form is made: the data folder and the
  // toolkit's settings as recorded. Raises EInOutError when the folder cannot be made.
  void Apply();

  // After the run: the one line on the game and the outcome, and the exit code (0 every
  // digest matched, 1 one did not). A recording whose first digest already differs is
  // not this program's: that is a bad file (Problem() says why, exit code 2).
  std::string SummaryLine(const TReplayBackend& replay) const;
  int ExitCode(const TReplayBackend& replay) const;
  std::string Problem(const TReplayBackend& replay) const;

 private:
  std::string FPath;
  TReplayContents FContents;
  TReplayOverview FOverview;
  std::string FFolder;  // the temporary data folder
};
