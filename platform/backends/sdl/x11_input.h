// The keys the game polls and the mouse cursor, for the whole desktop.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/core/seam/seam_types.h"

struct _XDisplay;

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
