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

#include "platform/core/seam/backend.h"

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

// Writes the rectangle r of src, scale times larger, into a picture of 0x00RRGGBB
// pixels whose rows are dstPitch pixels apart: source pixel (x, y) fills the block at
// (scale * x, scale * y). r must lie inside src, the block area inside dst.
void ScalePixels(const TSurface& src, const TRect& r, int scale, uint32_t* dst, size_t dstPitch);

class TScaledBackend : public TBackend {
 public:
  // scale: 1..4, as asked; OpenWindow takes it down to what fits on the screen.
  // explicitScale: the user asked for it (a reduction is then worth a line on stderr,
  // and a message box where ScaleNoticeInBox: not started from a terminal).
  TScaledBackend(std::unique_ptr<TBackend> inner, int scale, bool explicitScale);
  bool ScaleNoticeInBox = false;
  // The window opens fullscreen (--fullscreen).
  void StartFullscreen(bool on) { FStartFull = on; }

  int Scale() const { return FScale; }
  TBackend& Inner() { return *FInner; }

  uint64_t Now() override { return FInner->Now(); }
  uint64_t RandomSeed() override { return FInner->RandomSeed(); }
  bool KeyDown(int vk) override { return FInner->KeyDown(vk); }
  TPoint CursorPos() override;

  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override {
    if (FQueued.empty()) FInner->WaitEvent(deadline);
  }
  void Sleep(uint32_t ms) override { FInner->Sleep(ms); }

  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override;
  void SetIconSizes(const std::vector<TIconPicture>& sizes) override {
    FInner->SetIconSizes(sizes);
  }
  void SetBounds(int x, int y, int w, int h) override;
  void Minimize() override { FInner->Minimize(); }
  void Restore() override {
    LoseShown();
    FInner->Restore();
  }
  bool HasFocus() override { return FInner->HasFocus(); }
  void Present(const TSurface& form, const TRect& r) override;
  void SetTextInput(bool on) override { FInner->SetTextInput(on); }

  void PlayWave(const uint8_t* wav, size_t size) override { FInner->PlayWave(wav, size); }
  void StopSound() override { FInner->StopSound(); }
  void ShowError(const std::string& message) override { FInner->ShowError(message); }

  TRect ScreenBounds() override;
  TRect MonitorAt(TPoint p, bool workArea) override { return FInner->MonitorAt(p, workArea); }
  bool SetFullscreen(bool on) override;
  bool Fullscreen() override { return FFull; }
  int DesktopScale() override { return FInner->DesktopScale(); }
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override {
    return FInner->PresentScaling(form, r, scale * FScale);
  }
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override {
    return FInner->PresentScaled(form, parts, count, scale * FScale);
  }
  bool GamepadAttached() override { return FInner->GamepadAttached(); }
  void SetCaption(const std::string& caption) override { FInner->SetCaption(caption); }
  void ReportKeyPresses(bool on) override { FInner->ReportKeyPresses(on); }
  bool TakeKeyPress(TWindowKey& key) override { return FInner->TakeKeyPress(key); }
  bool TickSkippingAllowed() override { return FInner->TickSkippingAllowed(); }
  uint64_t InputSerial() override { return FInner->InputSerial(); }
  void WaitInput(uint64_t deadline, uint64_t serial) override {
    if (FQueued.empty()) FInner->WaitInput(deadline, serial);
  }

 private:
  std::unique_ptr<TBackend> FInner;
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
