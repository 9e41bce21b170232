// The SDL backend: the seam on SDL2, with X11 for what SDL does not give.
//
// TSdlBackend owns SDL (video and audio), the one window, the sound voice and the view
// of the whole keyboard and the cursor. No X11 header comes in here: Xlib's macros
// (None, Status, Bool) would clash with the toolkit's names, so the X11 part hides its
// Display behind a forward declaration.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/seam/backend.h"
#include "platform/backends/sdl/message_box.h"
#include "platform/backends/sdl/sdl_audio.h"
#include "platform/backends/sdl/sdl_gamepad.h"
#include "platform/backends/sdl/x11_buttons.h"
#include "platform/backends/sdl/x11_connection.h"
#include "platform/backends/sdl/x11_image.h"
#include "platform/backends/sdl/x11_input.h"
#include "platform/backends/sdl/x11_resources.h"

struct pollfd;

// SDL itself (video; audio comes up with TSdlAudio): up for the backend's whole life.
// Throws std::runtime_error with one line when there is no display.
struct TSdlSession {
  TSdlSession();
  ~TSdlSession();
  TSdlSession(const TSdlSession&) = delete;
  TSdlSession& operator=(const TSdlSession&) = delete;
};

class TSdlBackend : public TBackend {
 public:
  TSdlBackend();
  ~TSdlBackend() override;

  uint64_t Now() override;
  uint64_t RandomSeed() override;
  bool KeyDown(int vk) override { return FInput.KeyDown(vk) || FGamepad.Pressed(vk); }
  TPoint CursorPos() override { return FInput.CursorPos(); }

  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override;
  void Sleep(uint32_t ms) override;
  // Skipping needs the input view kept from events. Whatever else needs every tick
  // (an attached game controller, say) adds its condition here.
  // A controller's presses reach us only when asked for (no event wakes the wait), so
  // while one is attached every tick runs.
  bool TickSkippingAllowed() override {
    return FInput.Evented() && FSleepOnConnection && !FGamepad.Attached();
  }
  uint64_t InputSerial() override { return FInput.Serial(); }
  void WaitInput(uint64_t deadline, uint64_t serial) override;

  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override;
  void SetIconSizes(const std::vector<TIconPicture>& sizes) override;
  void SetBounds(int x, int y, int w, int h) override;
  void Minimize() override;
  void Restore() override;
  bool HasFocus() override;
  void Present(const TSurface& form, const TRect& r) override;
  void SetTextInput(bool on) override;

  void PlayWave(const uint8_t* wav, size_t size) override { FAudio.Play(wav, size); }
  bool HasAudioDevice() { return FAudio.HasDevice(); }
  void StopSound() override { FAudio.Stop(); }

  void ShowError(const std::string& message) override;

  // Scaling (sdl_backend_scale.cpp) and the gamepad.
  TRect ScreenBounds() override;
  TRect MonitorAt(TPoint p, bool workArea) override;
  int DesktopScale() override;
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override;
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override;
  bool GamepadAttached() override { return FGamepad.Attached(); }
  void SetCaption(const std::string& caption) override;
  void ReportKeyPresses(bool on) override {
    FReportKeys = on;
    if (!on) FKeyPresses.clear();
  }
  bool TakeKeyPress(TWindowKey& key) override;

  // Presents on X11 do not wait for the server: this waits until it has shown all of
  // them (for measuring and tests). Whether they go through our shared image, and
  // whether the server scales it.
  void FinishPresents() { FImage.Finish(); }
  bool PresentsSharedImage() const { return FImage.Pixels != nullptr; }
  bool ServerScales() const { return FImage.Pixels != nullptr && FImage.Scale > 1; }
  // For tests: the ways presents take where the X server offers less, from now on: SDL's
  // window surface (all), or our image at the window's size, scaled by us.
  void RefuseImage(bool all) {
    FImage.Refuse(all);
    FPresentAll = true;
  }

 private:
  TSdlSession FSession;  // first: members go in reverse order, SDL_Quit comes last
  TDesktopInput FInput;
  TSdlAudio FAudio;
  TSdlGamepad FGamepad;
  SDL_Window* FWindow = nullptr;
  std::string FCaption;  // UTF-8, also the title of error boxes
  // The desktop's name for this start (startup_notice.h), and whether the desktop
  // still waits to hear that it is complete.
  std::string FStartupId;
  bool FStartupPending = false;
  // Where the window stands, as last asked or reported by the server; SDL's own
  // figure can be off after a window manager reparented the window.
  TPoint FPlace;
  // Collapsed: height 0, which X11 cannot have, so the window is hidden (unmapped)
  // and keeps its last real height until it is shown again.
  bool FCollapsed = false;
  bool FPresented = false;  // the first present has been made
  // The error box's title: the program's name.
  static constexpr const char* kProgramName = "mr. Wuzzel";
  TMessageBox FErrorBox;
  std::string FPendingError;  // a message from before the window opened
  bool FTextInput = false;
  // The window's key presses a replay's viewer asked for (ReportKeyPresses).
  bool FReportKeys = false;
  std::deque<TWindowKey> FKeyPresses;
  // Events taken from SDL but not yet handed out (WaitEvent has to take one to know
  // it matters; mouse motion and key events do not).
  std::deque<TBackendEvent> FPending;
  bool FPresentFailed = false;
  // The next present sends its whole rectangle: the window lost what it showed, or the
  // window's pixels are new. Otherwise presents send only the rows and spans that differ
  // from the window's pixels, which hold what the window shows.
  bool FPresentAll = true;
  const SDL_Surface* FShownSurface = nullptr;
  TX11Image FImage;  // the window's pixels on X11 (SDL's window surface elsewhere)
  std::vector<SDL_Rect> FChanged;
  // The blocks of the form the window's pixels have as they are: not compared at all.
  TShownBlocks FShownBlocks;
  std::vector<std::pair<int, int>> FCandidates;  // column ranges of one band of rows
  bool FJustPumped = false;  // SDL has just read the connection (WaitEvent returned)
  // When the wait last took in everything that had arrived (0: not since PollEvent
  // used it): a PollEvent within the same millisecond need not look again.
  uint64_t FTakenAt = 0;
  // Sleeping in poll() on SDL's connection, ours and the signal pipe; SDL pumps only
  // when its connection has something. Off (SDL's own wait) before the window opens
  // and where SDL is not on X11.
  bool FSleepOnConnection = false;
  int FWaitSet = -1;  // SleepOn's epoll set, and the descriptors in it
  int FWaitSetFds[3] = {-1, -1, -1};
  TX11Connection FConnection;
  // SDL settles some focus changes only at a later pump: one more is due then (0 none).
  uint64_t FPumpAgainAt = 0;
  // A controller plugged in while none is attached shows only when SDL pumps: it is
  // looked for this often (about one wake-up a second on a quiet screen).
  static constexpr uint64_t kControllerLookMs = 1000;
  uint64_t FNextControllerLook = 0;
  std::vector<SDL_Rect> FScaledRects;  // the window's parts of a scaled present
  // On X11 the mouse buttons are taken from the server's own events: SDL keeps a button
  // state that misses the release when the window is unmapped under a held button (a
  // hide by mouse), and then drops the next press as a repeat.
  bool FRawButtons = false;

  // What the window shows, to write presents into: the X11 image, else SDL's window
  // surface, locked.
  struct TWindowPixels {
    uint8_t* Base = nullptr;
    int Pitch = 0;  // bytes
    int W = 0, H = 0;
    uint32_t Format = SDL_PIXELFORMAT_RGB888;
    int BytesPerPixel = 4;
  };
  // scale: the window's pixels as the image the server scales that much (false where
  // it cannot), or 1.
  bool LockWindowPixels(TWindowPixels& out, int scale = 1);
  // The present itself, into the locked window's pixels.
  void PresentInto(TWindowPixels& wp, const TSurface& form, const TRect& r);
  // Shows the rectangles written since the lock, and unlocks; the first that shows
  // anything traces the start-up and lets audio come up.
  void SendWindowPixels(const SDL_Rect* rects, int count);
  // SDL's window surface, or null (the first time for this window with a line on stderr).
  SDL_Surface* WindowSurface();

  // Queues what the SDL event means to the toolkit, if anything.
  void Translate(const SDL_Event& s);
  // Notes a key of TWindowKey pressed in the window, for TakeKeyPress.
  void NoteKeyPress(const SDL_KeyboardEvent& k);
  // Lets SDL read its connection and takes every event it queued.
  void Pump();
  // Takes in what arrived on the connections without sleeping, from a poll of its own
  // or from the one the wait has just made (seen, with nothing queued in Xlib before
  // it); true if SDL pumped.
  bool TakeArrived(const pollfd* seen = nullptr);
  // Sleeps on the descriptors of fds until one is ready or timeout ms passed, filling
  // their revents. Through an epoll set kept between waits: a poll() registers and
  // unregisters with each descriptor at every call, 45 times a second in play.
  void SleepOn(pollfd* fds, int timeout);
  void Wait(uint64_t deadline, bool onInput, uint64_t serial);
  void Push(TBackendEvent e);
  // Shows the window, mapped without a raise (X11MapWindow).
  void MapWindow();
  void ShowCollapsed();
  // Shows the message that came before the window, now that the window is up.
  void ShowPendingError();
};
