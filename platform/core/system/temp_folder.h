// A folder of the program's own for the time it runs, which nobody else can read or
// write: a replay plays the game's files there, so that the player's are never touched.
#pragma once

#include <string>

// Makes a new folder with a name of its own in the system's folder for temporary files
// (TMPDIR when it is an absolute path, /tmp otherwise; on Windows the user's), for the
// user's eyes only. Raises EInOutError (platform/core/system/files.h).
std::string MakeTempFolder();
// Removes the folder made by MakeTempFolder with everything the program made in it,
// folders included. A link in it is removed itself, never followed: nothing outside the
// folder is touched. What cannot be removed stays. Never raises.
void RemoveTempFolder(const std::string& path);
// path names a file directly in a folder MakeTempFolder made (and that is not removed
// yet): nobody else reaches it.
bool InTempFolder(const std::string& path);
