// The desktop's start-up feedback (a busy cursor, a task-bar entry that says "starting")
// for a start from a menu entry that asks for it: the launcher names the start in
// DESKTOP_STARTUP_ID, the window carries that name, and once the window is shown the
// program tells the desktop that the start is complete. Here the parts without X: the
// name, and the message as it travels.
#pragma once

#include <string>
#include <vector>

// The start's name from DESKTOP_STARTUP_ID, taken out of the environment so that a
// program started from ours neither ends nor claims our start's feedback. Empty when
// there is none, or when the name is refused (then refused is true): a name with a
// control byte, bytes that are not UTF-8, or longer than any launcher makes cannot be
// passed on unchanged, and the desktop ends the feedback by its own timeout.
std::string TakeStartupId(bool& refused);
bool StartupIdFit(const std::string& id);
// The message that ends the feedback: remove: ID="..." with " and \ escaped.
std::string StartupRemoveMessage(const std::string& id);
// The message as X client messages carry it: 20 bytes each, the text with its closing
// NUL, the last piece filled up with NULs.
std::vector<std::string> StartupMessagePieces(const std::string& message);
