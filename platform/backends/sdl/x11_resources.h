// The X server's resource database, for the desktop's scale (Xft.dpi).
#pragma once

#include <string>

// The X server's resource database text, "" when there is none.
std::string X11ResourceDatabase();
