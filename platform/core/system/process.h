// What the process asks of the system before anything else runs, and the report it
// makes of an exception that escaped everything else (ReportEscapedException).
#pragma once

#include <exception>

// A program started with standard input, output or error closed (`2>&-`) would give that
// number to the next file it opens: the window system's connection, say, and every line
// meant for stderr would go into it. Each of descriptors 0 to 2 that is not open is opened
// on the null device. Call first thing, before anything opens a file. On Windows a
// standard handle that is not valid is left as it is (nothing is written to it).
void OpenStandardStreams();

// A hang-up (the terminal closed) ends the program as TERM does, through TERM's own
// handling: the program closes as from its window, and a replay removes its folder.
// A hang-up ignored from the start (nohup) stays ignored. Nothing on Windows.
void EndOnHangUp();

// Raises the soft limit of open files to the hard one, as many programs do: the font
// library opens every font file while it builds its cache, and a tight limit makes it
// write a cache that lists them as empty, for every program of the machine. False,
// after one line on stderr, when fewer than 64 descriptors would be available; call it
// first thing, before the font library or the window system is touched.
bool PrepareDescriptorLimit();

// A write to a closed pipe or socket (stderr read by a program that has gone, a lost
// connection) fails with EPIPE instead of killing the process: the game goes on, and a
// lost display is reported where it is noticed. Call first thing.
void IgnoreBrokenPipes();

// Without a session bus named in the environment, SDL's start-up would have the D-Bus
// library launch one (dbus-launch --autolaunch, which grabs the X server and starts a
// daemon), holding the program for seconds before it even handles TERM. Names the
// user's bus where it is in its usual place, and otherwise a bus that does not exist,
// so that nothing is launched. Call before SDL is initialised.
void AvoidSessionBusLaunch();

// The program was started from a terminal (standard input and error both are one): a
// line on stderr is then seen; otherwise (a menu entry, a file manager) it may not be.
bool StartedFromTerminal();

// The program's last word, called by main's catch-all: the report of an exception that
// escaped everything else, as one line on stderr in the player's language
// ("mrwuzzel: the game has to stop: " and the exception's message; "out of memory" for a
// failed allocation, "an unknown error" for what is no std::exception; the English
// out-of-memory line when even the message cannot be made). Returns the exit code for
// it: 1.
int ReportEscapedException(std::exception_ptr e) noexcept;
