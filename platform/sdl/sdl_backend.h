// The SDL backend's pieces, seen only by the files of platform/sdl/.
//
// TSdlBackend owns SDL (video and audio), the one window, the sound voice and the view
// of the whole keyboard and the cursor. No X11 header comes in here: Xlib's macros
// (None, Status, Bool) would clash with the toolkit's names, so the X11 part hides its
// Display behind a forward declaration.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/message_box.h"

// A mouse button event of the X server, taken from SDL's window-system event; false for
// any other event (x11_buttons.cpp, kept apart because the X headers' macros clash).
struct TRawButton {
  bool Pressed = false;
  int Button = 0;  // 1 left, 2 middle, 3 right, more: wheel and side buttons
  int X = 0, Y = 0;
};
bool X11ButtonOf(const SDL_Event& e, TRawButton& out);

struct _XDisplay;

// The keys the game polls and the mouse cursor, for the whole desktop. On X11 asked
// from the server over a connection of our own: keys also while another window has
// the focus or ours is unmapped, the cursor wherever it is and however it got there.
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

 private:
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
class TSdlAudio {
 public:
  // Call after SDL_InitSubSystem(SDL_INIT_AUDIO) was tried, whatever its outcome.
  TSdlAudio();
  ~TSdlAudio();
  TSdlAudio(const TSdlAudio&) = delete;
  TSdlAudio& operator=(const TSdlAudio&) = delete;

  void Play(const uint8_t* wav, size_t size);
  void Stop();
  bool HasDevice() const { return FDevice != 0; }
  // Bytes still waiting to be played, in the format we queue in (for tests).
  uint32_t QueuedBytes() const { return FDevice != 0 ? SDL_GetQueuedAudioSize(FDevice) : 0; }

 private:
  SDL_AudioDeviceID FDevice = 0;
  SDL_AudioSpec FFormat{};  // the format we queue in (SDL converts to the device's)
  struct TPcm {
    bool Made = false;
    size_t Size = 0;
    uint64_t Hash = 0;  // of the source bytes: the same address may hold a new wave
    std::vector<uint8_t> Samples;
  };
  // Converted samples per source wave: the game plays the same few recordings up to
  // twenty times a second, and the resources never move.
  std::unordered_map<const uint8_t*, TPcm> FCache;
  bool Open();
  const std::vector<uint8_t>& Converted(const uint8_t* wav, size_t size);
};

// SDL itself, video and audio: up for the backend's whole life. Throws
// std::runtime_error with one line when there is no display.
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
  bool KeyDown(int vk) override { return FInput.KeyDown(vk); }
  TPoint CursorPos() override { return FInput.CursorPos(); }

  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override;
  void Sleep(uint32_t ms) override;

  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override;
  void SetBounds(int x, int y, int w, int h) override;
  void Minimize() override;
  void Restore() override;
  bool HasFocus() override;
  void Present(const TSurface& form, const TRect& r) override;
  void SetTextInput(bool on) override;

  void PlayWave(const uint8_t* wav, size_t size) override { FAudio.Play(wav, size); }
  void StopSound() override { FAudio.Stop(); }

  void ShowError(const std::string& message) override;

 private:
  TSdlSession FSession;  // first: members go in reverse order, SDL_Quit comes last
  TDesktopInput FInput;
  TSdlAudio FAudio;
  SDL_Window* FWindow = nullptr;
  std::string FCaption;  // UTF-8, also the title of error boxes
  // Collapsed: height 0, which X11 cannot have, so the window is hidden (unmapped)
  // and keeps its last real height until it is shown again.
  bool FCollapsed = false;
  // The error box's title: the program's name.
  static constexpr const char* kProgramName = "mr. Wuzzel";
  TMessageBox FErrorBox;
  std::string FPendingError;  // a message from before the window opened
  bool FTextInput = false;
  // Events taken from SDL but not yet handed out (WaitEvent has to take one to know
  // it matters; mouse motion and key events do not).
  std::deque<TBackendEvent> FPending;
  bool FPresentFailed = false;
  bool FJustPumped = false;  // SDL has just read the connection (WaitEvent returned)
  // On X11 the mouse buttons are taken from the server's own events: SDL keeps a button
  // state that misses the release when the window is unmapped under a held button (a
  // hide by mouse), and then drops the next press as a repeat.
  bool FRawButtons = false;

  // Queues what the SDL event means to the toolkit, if anything.
  void Translate(const SDL_Event& s);
  void Push(TBackendEvent e);
  void ShowCollapsed();
  // Shows the message that came before the window, now that the window is up.
  void ShowPendingError();
};
