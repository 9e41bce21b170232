// The command line: what it asks for, and the texts the program prints about it.
#pragma once

#include <string>

#include "platform/core/window_backend.h"

struct TCommandLine {
  enum TAction { Play, Help, Version, Error };
  TAction Action = Play;
  TBackendOptions Backend;
  // Where the high-score file goes: the current folder (no option), a folder given with
  // --data-dir, or the user's data folder (--xdg-data, which the menu entry uses).
  enum TDataFolder { CurrentFolder, GivenFolder, UserFolder };
  TDataFolder DataFolder = CurrentFolder;
  std::string DataDir;  // with GivenFolder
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
