// What a window shows of the form, so that a present sends only what changed: the
// changed parts of a rectangle, found row by row or from the form's block stamps.
//
// Apart from the scaling because more than the scaling needs it: the scaling decorator
// keeps one for the window it scales, and the Win32 and the browser windows keep their
// own, at any scale.
#pragma once

#include <vector>

#include "platform/core/draw/gdi.h"

// The parts of r where form differs from shown, as a few rectangles (rows that changed,
// bands of them merged across short gaps, each as wide as its changes), appended to
// parts; shown takes on form's pixels there.
void ChangedParts(const TSurface& form, TSurface& shown, const TRect& r, std::vector<TRect>& parts);
// The same for a form with block stamps, looking only at the blocks whose stamps changed
// since blocks saw them (and noting them seen): shown must hold all of form as the
// window shows it where blocks says so. Neighbouring parts closer than a few rows are
// merged, and there are never more than a few.
void ChangedBlocks(const TSurface& form, TSurface& shown, TShownBlocks& blocks, const TRect& c,
                   std::vector<TRect>& parts);

// What a window shows of the form, so that a present sends only what differs from it.
// Anything that may have lost the window's pixels (a repaint request, a new size, a
// map) makes it forget: the next present then sends all it is given, and what the
// window shows is known again once that was all of the form.
class TShownForm {
 public:
  // The parts of c (a rectangle inside form) that must go out, none where the window
  // shows them already; from then on the window shows them.
  void Changes(const TSurface& form, const TRect& c, std::vector<TRect>& parts);
  void Forget() { FKnown = false; }
  bool Known() const { return FKnown; }
  int Width() const { return FShown.Width; }
  int Height() const { return FShown.Height; }

 private:
  TSurface FShown;
  bool FKnown = false;
  // The blocks of the form FShown has as they are: only the others are compared.
  TShownBlocks FBlocks;
};
