// The folder the program keeps its data file in (the high-score table).
//
// By default it is the current folder, as it always was: a file name stays as it is. The
// command line can choose a folder of its own, or the user's data folder of the XDG
// base directories, which is what the desktop's menu entry asks for.
#pragma once

#include <string>

// The user's data folder for this program: $XDG_DATA_HOME/mrwuzzel when XDG_DATA_HOME
// is an absolute path (a relative or empty one is ignored, as the XDG rules say), else
// HOME/.local/share/mrwuzzel, where HOME is the given home folder when it is absolute
// and the user's entry in the password database otherwise. The values are taken as
// they are: nothing in them is expanded. Raises std::runtime_error with one line when
// no home folder can be found.
std::string UserDataFolder(const char* xdgDataHome, const char* home);
// The same for this process's environment, where a home folder also has to exist: a
// HOME that does not is passed over for the password database's home, and without one
// that exists the error says so. No home folder is ever made.
std::string UserDataFolder();

// Chooses the folder; "" is the current folder.
void SetDataFolder(std::string folder);
// No data folder can be had (why says why, as UserDataFolder's error does): the game
// starts all the same, and every use of the data folder raises EInOutError with why,
// so start-up reports it and plays with the built-in table, keeping no scores.
void SetDataFolderUnusable(std::string why);
const std::string& DataFolder();

// The path of a file in the data folder. A chosen folder that does not exist yet is
// made first, with the folders above it, readable by the user only (0700); a folder
// that exists is left as it is. Raises EInOutError (platform/core/system/files.h) naming the folder
// when it cannot be made or is not a folder.
std::string DataFilePath(const std::string& fileName);
