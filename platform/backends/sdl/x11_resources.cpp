// The X server's resource database (the RESOURCE_MANAGER text xrdb loads), for the
// desktop's Xft.dpi. Read once at start-up over a short-lived connection of its own.

// Our header comes first: Xlib's macros must not reach the toolkit's names.
#include "platform/backends/sdl/x11_resources.h"

#include <X11/Xlib.h>

std::string X11ResourceDatabase() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  const char* db = XResourceManagerString(d);
  std::string text = db ? db : "";
  XCloseDisplay(d);
  return text;
}
