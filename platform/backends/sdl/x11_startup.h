// The start-up feedback on X11 (see startup_notice.h): the start's name on the window,
// and the messages to the desktop on the root window.
#pragma once

#include <SDL.h>

#include <string>

// Sets _NET_STARTUP_ID on the window; before it is mapped, so that the window manager
// sees which start the window belongs to when it takes the window over.
void X11SetStartupId(SDL_Window* window, const std::string& id);
// Sends the message to every client watching the root window, in the client messages
// _NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO, from the window. False where the window
// is not on X11.
bool X11SendStartupInfo(SDL_Window* window, const std::string& message);
