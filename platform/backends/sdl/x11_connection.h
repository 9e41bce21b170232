// SDL's own connection to the X server: sleeping on it, which of its events the backend
// wants, and a window another client destroys.
#pragma once

#include <string>

#include <SDL.h>

struct _XDisplay;

// SDL's connection to the X server: the backend sleeps on its file
// descriptor and lets SDL read it only when something came.
struct TX11Connection {
  _XDisplay* Display = nullptr;
  int Fd = -1;
};
bool X11ConnectionOf(SDL_Window* window, TX11Connection& out);
// Where the window stands on the root now, asked of the server (a round trip). SDL's
// own figure for a move is worked out from the parent the window has when SDL reads
// the event, which a reparenting window manager may have changed since the event was
// sent: after an unmap and map, a move reported against the root comes out added to
// the new frame's place, twice the real one. False where the window is not on X11.
bool X11WindowPlace(SDL_Window* window, int& x, int& y);
// Maps the window (SDL's window flags follow with SDL_ShowWindow) and waits until it
// is shown, at most a few seconds. A plain map, where SDL raises the window first: a
// window manager may answer that raise of a window it does not manage yet by moving
// the window into a frame that is not there (Weston's does, to (32, 32)), and when
// that move reaches the server before the map, the frame goes to the wrong place.
// False where the window is not on X11 or the map was not seen in time.
bool X11MapWindow(SDL_Window* window);
// Events Xlib has already read from the connection but SDL has not taken yet.
// Sets the window's title (UTF-8) as a window manager and a task bar read it.
void X11SetWindowName(SDL_Window* window, const std::string& utf8);
bool X11HasQueuedEvents(_XDisplay* display);
// A focus change of the server, which SDL may settle only at a later pump.
bool X11IsFocusChange(const SDL_Event& e);
// A window-system event the backend reads (buttons, focus, a destroyed window). SDL
// keeps no others in its queue: a flood of them (Expose events another client sends)
// would make SDL search its whole queue again for every one.
bool X11EventWanted(const SDL_Event& e);
// Under XWayland the compositor shows the window only after a picture the window sent
// once the compositor had taken it over; a picture sent before (Weston's window manager
// takes a moment after the map) is kept but not shown, and a still screen sends no
// other. The window manager lets pictures through by _XWAYLAND_ALLOW_COMMITS on its
// frame around the window: true when the window is put into a frame (the frame is then
// watched) and when that property changes, as the window's picture is due once more.
bool X11FrameAsksRepaint(const SDL_Event& e);
// Another client may destroy the game's window: from X11WatchWindow on, the requests
// that fail on it for that reason are only noted, and X11WindowLost tells whether that
// happened (or, given one, the event is the window's destruction).
void X11WatchWindow(SDL_Window* window);
void X11UnwatchWindow();
// A resource of ours the server frees with the window (a render picture of it), whose
// requests then fail too; off again before it is freed.
void X11WatchWithWindow(unsigned long id, bool on);
bool X11WindowLost(const SDL_Event* e = nullptr);
