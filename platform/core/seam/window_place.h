// Where a window opens and how large: the desktop's scale, the largest scale that fits,
// and the place on the screen, in screen pixels.
//
// Apart from the scaling decorator because they decide before any pixel is scaled, and
// a window backend asks for some of them itself (the SDL window for the desktop's scale).
#pragma once

#include <string>

#include "platform/core/draw/gdi.h"
#include "platform/core/seam/seam_types.h"

// The largest scale there is: every pixel a 4 x 4 block at most.
constexpr int kMaxScale = 4;

// The desktop's scale from GDK_SCALE (an integer 1 or more) or else from the X
// resource Xft.dpi in the resource database text ("Xft.dpi:\t144\n..."): 144 dpi and
// up is 2, 240 and up 3, and so on. 0 when neither says anything usable.
int DesktopScaleFrom(const char* gdkScale, const std::string& xresources);

// The largest scale up to asked (at least 1) at which a w x h window fits on the
// screen; asked itself when the screen is not known.
int FittingScale(int asked, int w, int h, const TRect& screen);

// The place of a w x h window at p, moved as little as possible to lie on the screen
// (its top-left corner wins where it is larger than the screen).
TPoint PlaceOnScreen(TPoint p, int w, int h, const TRect& screen);

// Where a w x h window whose design place is design opens at scale, in screen pixels:
// scale times the design's place where the whole window fits in the work area there;
// else, at scale 1, moved just enough to lie inside it, and scaled, centred on it (its
// top-left corner wins where it is larger). The design's place when work is empty.
TPoint OpeningPlace(TPoint design, int w, int h, int scale, const TRect& work);
