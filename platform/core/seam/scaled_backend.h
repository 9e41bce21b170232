// Integer scaling: the program keeps its own 1:1 coordinates, the screen shows every
// pixel as an N x N block.
//
// TScaledBackend sits between the toolkit and a real backend. The toolkit goes on
// seeing a window of its own size on a screen N times smaller than the real one; the
// decorator turns window places and sizes into screen pixels, and cursor positions
// and mouse events back. Screen = N * program + offset, one map set when the window
// opens (the offset moves a window that would stand out of the screen into it) and
// shifted by less than N when the window system moves the window off the grid, so a
// drag moves the window by N pixels per program pixel and stays under the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/seam/forwarding_backend.h"
#include "platform/core/seam/shown_form.h"

// Writes the rectangle r of src, scale times larger, into a picture of 0x00RRGGBB
// pixels whose rows are dstPitch pixels apart: source pixel (x, y) fills the block at
// (scale * x, scale * y). r must lie inside src, the block area inside dst.
void ScalePixels(const TSurface& src, const TRect& r, int scale, uint32_t* dst, size_t dstPitch);

class TScaledBackend : public TForwardingBackend {
 public:
  // scale: 1..4, as asked; OpenWindow takes it down to what fits on the screen.
  // explicitScale: the user asked for it (a reduction is then worth a line on stderr,
  // and a message box where ScaleNoticeInBox: not started from a terminal).
  TScaledBackend(std::unique_ptr<TBackend> inner, int scale, bool explicitScale);
  bool ScaleNoticeInBox = false;
  // The window opens fullscreen (--fullscreen).
  void StartFullscreen(bool on) { FStartFull = on; }

  int Scale() const { return FScale; }

  TPoint CursorPos() override;

  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override {
    if (FQueued.empty()) Inner().WaitEvent(deadline);
  }
  void WaitInput(uint64_t deadline, uint64_t serial) override {
    if (FQueued.empty()) Inner().WaitInput(deadline, serial);
  }

  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override;
  void SetBounds(int x, int y, int w, int h) override;
  void Restore() override {
    LoseShown();
    Inner().Restore();
  }
  void Present(const TSurface& form, const TRect& r) override;

  TRect ScreenBounds() override;
  bool SetFullscreen(bool on) override;
  bool Fullscreen() override { return FFull; }
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override {
    return Inner().PresentScaling(form, r, scale * FScale);
  }
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override {
    return Inner().PresentScaled(form, parts, count, scale * FScale);
  }

 private:
  int FScale;
  bool FExplicit;
  TPoint FOffset;  // screen = FScale * program + FOffset
  // The form as the window shows it: a present sends only what changed since, which
  // matters at N * N times the pixels.
  TShownForm FShown;
  // Fullscreen, FScaled holds the whole window as shown (black around the form).
  bool FFullShown = false;
  // Anything that may have lost the window's content (a repaint request, a new size, a
  // map) drops what is known of it.
  void LoseShown() {
    FShown.Forget();
    FFullShown = false;
  }
  bool FCollapsed = false;  // height 0: nothing is shown, presents change nothing
  std::vector<TRect> FParts;
  // For backends that cannot scale: the window's pixels, FScale times the form.
  TSurface FScaled;
  int ToScreenX(int x) const { return FScale * x + FOffset.X; }
  int ToScreenY(int y) const { return FScale * y + FOffset.Y; }
  int ToProgram(int v) const;  // a screen length or window pixel, rounded down

  // Events of its own, handed out before the inner backend's: the place the window
  // opened at, a repaint after a change to or from fullscreen.
  std::deque<TBackendEvent> FQueued;
  TRect FForm;  // the form's place and size as last set, program pixels
  bool FStartFull = false;
  // Fullscreen: the window covers FMonitor (screen pixels) and the form's pixel (0, 0)
  // is at FMargin inside it; FScale and FOffset are fullscreen's, the window's own are
  // kept for the way back. Window events are in window pixels, less FMargin.
  bool FFull = false;
  TRect FMonitor;
  TPoint FMargin;
  int FWindowScale = 1;
  TPoint FWindowOffset;
  int FFullHeight = 1;  // the form height the layout is for (collapsed keeps it)
  void LayOutFullscreen();
  void PresentFullscreen(const TSurface& form, const TRect& c);
};
