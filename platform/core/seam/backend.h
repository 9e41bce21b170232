// The seam between the toolkit and a window system, which each room of platform/backends/
// implements: the SDL window, the Win32 window and the headless backend.
//
// Only platform/ sees this. The toolkit asks the backend for the clock, the keys, the
// cursor and events, and hands it the form's surface to show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/draw/gdi.h"
#include "platform/core/draw/icon_picture.h"
#include "platform/core/seam/seam_types.h"

// Keys a window reports as pressed in it (TBackend::TakeKeyPress), for a replay's viewer:
// the game itself polls its keys and never sees these.
enum TWindowKey : int {
  wkSpace = 1,
  wkLeft,
  wkRight,
  wkPageUp,
  wkPageDown,
  wkHome,
  wkEnd,
  wkPlus,
  wkMinus,
  wkOne,
  wkPeriod,
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Monotonic milliseconds. GetTickCount is its low 32 bits.
  virtual uint64_t Now() = 0;
  virtual uint64_t RandomSeed() = 0;
  virtual bool KeyDown(int vk) = 0;
  virtual TPoint CursorPos() = 0;

  // Takes the next pending event, if any.
  virtual bool PollEvent(TBackendEvent& e) = 0;
  // Sleeps until an event is pending or Now() >= deadline.
  virtual void WaitEvent(uint64_t deadline) = 0;

  // Tick skipping: the toolkit may leave out timer ticks that cannot change anything
  // unless input arrives, and sleep until input instead. A backend allows it only when
  // it learns of every change of the keys and the cursor (InputSerial) and its wait
  // wakes on them (WaitInput). The default refuses: every tick runs.
  virtual bool TickSkippingAllowed() { return false; }
  // Counts the changes of the keys, the cursor and the focus seen so far (or changes
  // that may have happened unseen); any other input comes as an event anyway.
  virtual uint64_t InputSerial() { return 0; }
  // Like WaitEvent, but also returns once InputSerial() differs from serial.
  virtual void WaitInput(uint64_t deadline, uint64_t serial) {
    (void)serial;
    WaitEvent(deadline);
  }
  // Sleeps without taking events.
  virtual void Sleep(uint32_t ms) = 0;

  // The window. Height 0 means collapsed: not shown at all.
  virtual void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                          int h) = 0;
  // The icon at several sizes, after OpenWindow: it takes the place of the one picture
  // given there where the window system offers a choice of sizes.
  virtual void SetIconSizes(const std::vector<TIconPicture>& sizes) { (void)sizes; }
  virtual void SetBounds(int x, int y, int w, int h) = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual bool HasFocus() = 0;
  // Shows the rectangle r of the form's surface.
  virtual void Present(const TSurface& form, const TRect& r) = 0;
  // Typed text is wanted (the edit field is enabled and focused).
  virtual void SetTextInput(bool on) = 0;

  // Plays a complete WAVE file from memory at once, cutting off the one playing.
  // Silence when there is no audio device.
  virtual void PlayWave(const uint8_t* wav, size_t size) = 0;
  virtual void StopSound() = 0;

  virtual void ShowError(const std::string& message) = 0;

  // The screen the window opens on, in screen pixels; empty when not known.
  virtual TRect ScreenBounds() { return {}; }
  // The monitor that holds the screen point p (the first one where none does): its
  // work area (without the desktop's panels) or all of it; empty when not known.
  virtual TRect MonitorAt(TPoint /*p*/, bool /*workArea*/) { return ScreenBounds(); }
  // Fullscreen: the window covers its monitor and shows the form centred on black at
  // the largest whole scale that fits; leaving it brings back the window's place and
  // scale. While it lasts the window has no place of its own to move to. False: this
  // backend cannot (or the form would not fit at all).
  virtual bool SetFullscreen(bool /*on*/) { return false; }
  virtual bool Fullscreen() { return false; }
  // How many screen pixels the desktop wants for one pixel of a program that does
  // not scale itself (1 when it does not say).
  virtual int DesktopScale() { return 1; }
  // Shows the rectangle r of the form scale times larger, every pixel a scale x scale
  // block, at scale times its place in the window, as Present does at scale 1: only
  // what changed since it showed the form goes out. False: this backend cannot, and the
  // caller finds the changes itself and presents them with PresentScaled.
  virtual bool PresentScaling(const TSurface& /*form*/, const TRect& /*r*/, int /*scale*/) {
    return false;
  }
  // Shows the count rectangles of the form scale times larger, every pixel a scale x
  // scale block, at scale times their places in the window, in one update. False: this
  // backend cannot, and the caller scales the pixels itself and presents them with Present.
  virtual bool PresentScaled(const TSurface& /*form*/, const TRect* /*parts*/, int /*count*/,
                             int /*scale*/) {
    return false;
  }
  // The window's caption (Windows-1252), after OpenWindow. The default keeps the one it
  // opened with.
  virtual void SetCaption(const std::string& caption) { (void)caption; }
  // While on, the keys of TWindowKey pressed in the window (with the keyboard focus) are
  // noted, in order, for TakeKeyPress; the oldest is taken first. A backend that cannot
  // tell reports none.
  virtual void ReportKeyPresses(bool on) { (void)on; }
  virtual bool TakeKeyPress(TWindowKey& key) {
    (void)key;
    return false;
  }
  // A game controller is plugged in (its state is read on every KeyDown, so the game's
  // ticks must keep coming while one is).
  virtual bool GamepadAttached() { return false; }
};
