// The SDL backend's pieces, seen only by the files of platform/backends/sdl/.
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

#include "platform/core/backend.h"
#include "platform/backends/sdl/sdl_gamepad.h"
#include "platform/backends/sdl/message_box.h"

struct pollfd;

// A mouse button event of the X server, taken from SDL's window-system event; false for
// any other event (x11_buttons.cpp, kept apart because the X headers' macros clash).
struct TRawButton {
  bool Pressed = false;
  int Button = 0;  // 1 left, 2 middle, 3 right, more: wheel and side buttons
  int X = 0, Y = 0;
};
bool X11ButtonOf(const SDL_Event& e, TRawButton& out);

struct _XDisplay;

// The X server's resource database text, "" when there is none (x11_resources.cpp).
std::string X11ResourceDatabase();

// SDL's connection to the X server (x11_connection.cpp): the backend sleeps on its file
// descriptor and lets SDL read it only when something came.
struct TX11Connection {
  _XDisplay* Display = nullptr;
  int Fd = -1;
};
bool X11ConnectionOf(SDL_Window* window, TX11Connection& out);
// Events Xlib has already read from the connection but SDL has not taken yet.
bool X11HasQueuedEvents(_XDisplay* display);
// A focus change of the server, which SDL may settle only at a later pump.
bool X11IsFocusChange(const SDL_Event& e);
// A window-system event the backend reads (buttons, focus, a destroyed window). SDL
// keeps no others in its queue: a flood of them (Expose events another client sends)
// would make SDL search its whole queue again for every one.
bool X11EventWanted(const SDL_Event& e);
// Another client may destroy the game's window: from X11WatchWindow on, the requests
// that fail on it for that reason are only noted, and X11WindowLost tells whether that
// happened (or, given one, the event is the window's destruction).
void X11WatchWindow(SDL_Window* window);
void X11UnwatchWindow();
// A resource of ours the server frees with the window (a render picture of it), whose
// requests then fail too; off again before it is freed.
void X11WatchWithWindow(unsigned long id, bool on);
bool X11WindowLost(const SDL_Event* e = nullptr);

// The window's pixels in memory shared with the X server, put without waiting for the
// server (x11_image.cpp); where the server shares no memory with us or the window's
// pixels are not 0x00RRGGBB words, Fit says no for good and SDL's window surface serves.
// At a scale above 1 the server scales: the image has the program's size and every
// pixel of it is shown as a scale x scale block.
class TX11Image {
 public:
  TX11Image();
  ~TX11Image();
  TX11Image(const TX11Image&) = delete;
  TX11Image& operator=(const TX11Image&) = delete;

  // An image of w x h for the window, shown scale times larger, made anew (made set;
  // Pixels then holds anything) when there was none of that size and scale; false
  // where there is none (for a scale above 1: where the server cannot scale).
  bool Fit(SDL_Window* window, int w, int h, int scale, bool& made);
  // Sends the rectangles of the image (in its own pixels) to the window, without waiting.
  void Put(const SDL_Rect* rects, int count);
  // Waits until the server has taken everything sent (for measuring and tests).
  void Finish();
  void Release();
  // For tests: no image from now on (all), or none the server scales.
  void Refuse(bool all) {
    Release();
    (all ? FUnavailable : FNoScaling) = true;
  }

  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0, Pitch = 0;  // Pitch in pixels
  int Scale = 1;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  bool FUnavailable = false;
  bool FNoScaling = false;
};

// The keys the game polls and the mouse cursor, for the whole desktop. On X11 over a
// connection of our own: keys also while another window has the focus or ours is
// unmapped, the cursor wherever it is. With XInput2 the server's raw key and motion
// events keep the view (no question per tick); without it the server is asked.
// Elsewhere from SDL's view, which only knows keys pressed in our focused window.
class TDesktopInput {
 public:
  // Call after SDL's video is up: it decides between X11 and the fallback.
  TDesktopInput();
  ~TDesktopInput();
  TDesktopInput(const TDesktopInput&) = delete;
  TDesktopInput& operator=(const TDesktopInput&) = delete;

  bool KeyDown(int vk);
  TPoint CursorPos();

  // The view is kept from events: Serial counts every change (or possible change).
  bool Evented() const { return FEvented; }
  uint64_t Serial() const { return FSerial; }
  // The connection's descriptor to sleep on (-1: none), whether Xlib holds events
  // already read, and taking in what the server sent.
  int Fd() const { return FFd; }
  bool HasQueued();
  void Drain();
  // The caller has just taken in everything that had arrived: a look within the next
  // millisecond need not ask the connection again.
  void Looked();
  // The server may have seen changes we did not (a focus change, a map, a grab): the
  // keys are asked again once. The cursor may have moved without a raw event (a
  // warp, an enter or leave): it is asked again at the next look.
  void KeysStale();
  void CursorStale();

 private:
  bool FEvented = false;
  int FFd = -1;
  int FXiOpcode = 0;
  uint64_t FSerial = 1;
  bool FKeysStale = true, FCursorStale = true;
  uint64_t FLastLookUs = 0;
  void Refresh();  // takes in what arrived, at most once a millisecond
  struct TKey {
    int Vk;
    uint8_t Codes[2];  // X keycodes; 0 = none
    SDL_Scancode Scancodes[2];
  };
  _XDisplay* FDisplay = nullptr;
  std::vector<TKey> FKeys;
  // One answer of the server serves every question asked within a millisecond: the
  // game asks for several keys per tick, and for the cursor's x and then its y, each
  // a round trip otherwise.
  uint8_t FKeymap[32] = {};
  uint64_t FKeymapTimeUs = 0;
  bool FKeymapValid = false;
  TPoint FCursor;
  uint64_t FCursorTimeUs = 0;
  bool FCursorValid = false;
  const TKey* Find(int vk) const;
};

// One voice: a new wave cuts off the one playing. Without any audio device it is
// silent; nothing here ever fails the program.
//
// Nothing of it is on the start-up path: SDL's audio driver comes up on a helper thread
// (StartInBackground, after the first present) or at the first request, whichever is
// first. The device is open only while sounds play: it closes after a few seconds of
// silence (SDL's audio thread wakes every buffer while it is open) and opens again at
// the next request.
class TSdlAudio {
 public:
  TSdlAudio();
  ~TSdlAudio();
  TSdlAudio(const TSdlAudio&) = delete;
  TSdlAudio& operator=(const TSdlAudio&) = delete;

  void StartInBackground();
  void Play(const uint8_t* wav, size_t size);
  void Stop();
  // A device opens (SDL's dummy one at least); brings the driver up if need be.
  bool HasDevice();
  // Bytes still waiting to be played, in the format we queue in (for tests).
  uint32_t QueuedBytes() const { return FDevice != 0 ? SDL_GetQueuedAudioSize(FDevice) : 0; }
  // When the open device will have been silent long enough to close (UINT64_MAX: no
  // device open), on SDL's millisecond clock; and closing it then.
  uint64_t CloseDue();
  void CloseIfSilent();

 private:
  std::thread FStarter;
  std::atomic<bool> FStarted{false};  // the helper thread has finished
  bool FReady = false;   // a driver is up and a device opened once
  bool FFailed = false;  // not even the dummy driver: silence
  SDL_AudioDeviceID FDevice = 0;
  SDL_AudioSpec FFormat{};  // the format we queue in (SDL converts to the device's)
  uint64_t FSoundEnds = 0;  // when what was queued last has played, SDL ticks
  struct TPcm {
    bool Made = false;
    size_t Size = 0;
    uint64_t Hash = 0;  // of the source bytes: the same address may hold a new wave
    std::vector<uint8_t> Samples;
  };
  // Converted samples per source wave: the game plays the same few recordings up to
  // twenty times a second, and the resources never move.
  std::unordered_map<const uint8_t*, TPcm> FCache;
  void BringUp();  // the driver and a first device, on whichever thread
  bool Ready();    // waits for the helper thread; brings the driver up if none did
  bool Open();
  const std::vector<uint8_t>& Converted(const uint8_t* wav, size_t size);
};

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

  // Scaling (sdl_scale.cpp) and the gamepad.
  TRect ScreenBounds() override;
  TRect MonitorAt(TPoint p, bool workArea) override;
  int DesktopScale() override;
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override;
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override;
  bool GamepadAttached() override { return FGamepad.Attached(); }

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
  // Collapsed: height 0, which X11 cannot have, so the window is hidden (unmapped)
  // and keeps its last real height until it is shown again.
  bool FCollapsed = false;
  bool FPresented = false;  // the first present has been made
  // The error box's title: the program's name.
  static constexpr const char* kProgramName = "mr. Wuzzel";
  TMessageBox FErrorBox;
  std::string FPendingError;  // a message from before the window opened
  bool FTextInput = false;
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
  void ShowCollapsed();
  // Shows the message that came before the window, now that the window is up.
  void ShowPendingError();
};
