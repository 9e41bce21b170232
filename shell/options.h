// The command line: what it asks for, and the texts the program prints about it.
#pragma once

#include <string>

#include "platform/core/seam/window_backend.h"

struct TCommandLine {
  enum TAction { Play, Help, Version, Error };
  TAction Action = Play;
  TBackendOptions Backend;
  // Where the high-score file goes: the current folder (no option), a folder given with
  // --data-dir, or the user's data folder (--xdg-data, which the menu entry uses).
  enum TDataFolder { CurrentFolder, GivenFolder, UserFolder };
  TDataFolder DataFolder = CurrentFolder;
  std::string DataDir;  // with GivenFolder
  // --record FILE: every game is recorded into FILE as it is played.
  std::string RecordFile;
  // --replay FILE: plays the recording in FILE instead of a game of the player's, at
  // Speed times its own pace (--speed).
  std::string ReplayFile;
  double Speed = 1;
  // --game N: the game of the recording shown (1 the first); 0 the last.
  uint32_t Game = 0;
  std::string Problem;  // with Error: one line, without the program's name
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts, each ending in a newline.
std::string UsageText();
std::string VersionText();
// "mrwuzzel: PROBLEM" and the usage, for stderr after a bad command line.
std::string ErrorText(const std::string& problem);
// "mrwuzzel: PROBLEM" alone, for what goes wrong before the window opens.
std::string ProblemLine(const std::string& problem);
