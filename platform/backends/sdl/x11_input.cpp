// The keys the game polls and the mouse cursor, read from the X server itself.
//
// The game never takes key events; it asks "is F12 down now?" on every tick, also
// while another program has the focus (the boss key) or our window is unmapped
// (F12 must bring a collapsed window back). Only the X server knows that, so on X11
// we keep a connection of our own. With XInput2 it sends us raw key events of the
// whole keyboard (delivered whatever has the focus or a grab), which keep a keymap;
// XQueryKeymap fills it at start and whenever the server may have seen changes we did
// not. Raw motion only says that the pointer moved: then, and after an enter, a leave
// or a map, the next look asks XQueryPointer once. Without XInput2 every look asks the
// server (at most once a millisecond), as a round trip.
//
// SDL's global mouse state is no substitute: it is a cache that only raw device motion
// refreshes, so a pointer moved by another client (XTEST, as in the end-to-end tests,
// or a warp) leaves it stale.

// Our headers come first: Xlib's macros must not reach the toolkit's names.
#include "platform/backends/sdl/x11_input.h"
#include "platform/core/system/messages.h"

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

namespace {

struct TKeyName {
  int Vk;
  KeySym Syms[2];  // 0 = none
  SDL_Scancode Scancodes[2];
};

// Enter counts on both keyboards. The keypad's other keys are digits or arrows
// depending on Num Lock, which the keymap cannot tell, so they do not count.
const TKeyName KeyNames[] = {
    {VK_RETURN, {XK_Return, XK_KP_Enter}, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
    {VK_PRIOR, {XK_Prior, 0}, {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_UNKNOWN}},
    {VK_NEXT, {XK_Next, 0}, {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UNKNOWN}},
    {VK_LEFT, {XK_Left, 0}, {SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN}},
    {VK_UP, {XK_Up, 0}, {SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN}},
    {VK_RIGHT, {XK_Right, 0}, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN}},
    {VK_DOWN, {XK_Down, 0}, {SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN}},
    {VK_F12, {XK_F12, 0}, {SDL_SCANCODE_F12, SDL_SCANCODE_UNKNOWN}},
    {VK_ESCAPE, {XK_Escape, 0}, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN}},
};

// How long one answer of the server stands for the present moment.
constexpr uint64_t FreshUs = 1000;
// A pointer warped by another client makes no raw motion, and no event at all unless
// it lands in or leaves our window: outside it (or over a window that covers ours) a
// look older than this asks the server again. Each ask is a round trip, which in play
// (a look every tick) cost more than all other input together; a screen at rest
// sleeps through such warps anyway until the next input.
constexpr uint64_t CursorTrustUs = 1'000'000;

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000u + uint64_t(ts.tv_nsec) / 1000u;
}

// The X server went away. Xlib's default handler calls exit(), whose clean-up then
// blocks on the dead connection and spins for ever; leave at once with one clear line.
// The line is translated when the handler is set, so that the handler itself only writes.
char LostDisplayLine[256];
size_t LostDisplayLineSize = 0;

int OnLostDisplay(Display*) {
  (void)!write(2, LostDisplayLine, LostDisplayLineSize);
  _exit(1);
}

}  // namespace

TDesktopInput::TDesktopInput() {
  // Not X11 (Wayland, or SDL's invisible drivers): SDL's own view is all there is.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    FDisplay = XOpenDisplay(nullptr);
    const std::string line =
        std::string(Tr("mrwuzzel: the connection to the display was lost")) + "\n";
    LostDisplayLineSize = std::min(line.size(), sizeof LostDisplayLine);
    std::memcpy(LostDisplayLine, line.data(), LostDisplayLineSize);
    XSetIOErrorHandler(OnLostDisplay);
  }
  int event = 0, error = 0, major = 2, minor = 2;
  if (FDisplay && !std::getenv("MRWUZZEL_NO_XINPUT2") &&
      XQueryExtension(FDisplay, "XInputExtension", &FXiOpcode, &event, &error) &&
      XIQueryVersion(FDisplay, &major, &minor) == Success && (major > 2 || minor >= 1)) {
    // 2.1 and later deliver raw events also while another client holds a grab.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    if (XISelectEvents(FDisplay, DefaultRootWindow(FDisplay), &mask, 1) == Success) {
      XFlush(FDisplay);
      FEvented = true;
      FFd = ConnectionNumber(FDisplay);
    }
  }
  for (const TKeyName& n : KeyNames) {
    TKey k{n.Vk, {0, 0}, {n.Scancodes[0], n.Scancodes[1]}};
    if (FDisplay) {
      for (int i = 0; i < 2; ++i)
        if (n.Syms[i] != 0) k.Codes[i] = uint8_t(XKeysymToKeycode(FDisplay, n.Syms[i]));
    }
    FKeys.push_back(k);
  }
}

TDesktopInput::~TDesktopInput() {
  if (FDisplay) XCloseDisplay(FDisplay);
}

const TDesktopInput::TKey* TDesktopInput::Find(int vk) const {
  for (const TKey& k : FKeys)
    if (k.Vk == vk) return &k;
  return nullptr;
}

bool TDesktopInput::HasQueued() { return FEvented && XEventsQueued(FDisplay, QueuedAlready) > 0; }

void TDesktopInput::Drain() {
  if (!FEvented) return;
  while (XPending(FDisplay) > 0) {
    XEvent ev;
    XNextEvent(FDisplay, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != FXiOpcode) continue;
    if (!XGetEventData(FDisplay, cookie)) continue;
    if (cookie->evtype == XI_RawMotion) {
      FCursorStale = true;
      ++FSerial;
    } else if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
      const int code = static_cast<XIRawEvent*>(cookie->data)->detail;
      if (code > 0 && code < 256) {
        const uint8_t bit = uint8_t(1u << (code & 7));
        if (cookie->evtype == XI_RawKeyPress)
          FKeymap[code >> 3] |= bit;
        else
          FKeymap[code >> 3] &= uint8_t(~bit);
        ++FSerial;
      }
    }
    XFreeEventData(FDisplay, cookie);
  }
}

void TDesktopInput::Looked() { FLastLookUs = MonotonicUs(); }

void TDesktopInput::KeysStale() {
  FKeysStale = true;
  ++FSerial;
}

void TDesktopInput::CursorStale() {
  FCursorStale = true;
  ++FSerial;
}

void TDesktopInput::Refresh() {
  // The game asks several questions per tick: one look at the connection serves them.
  uint64_t now = MonotonicUs();
  if (now - FLastLookUs < FreshUs) return;
  FLastLookUs = now;
  pollfd p{FFd, POLLIN, 0};
  if (HasQueued() || (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))) Drain();
}

bool TDesktopInput::KeyDown(int vk) {
  const TKey* k = Find(vk);
  if (!k) return false;
  if (FEvented) {
    Refresh();
    if (FKeysStale) {
      char keys[32];
      XQueryKeymap(FDisplay, keys);
      std::memcpy(FKeymap, keys, sizeof FKeymap);
      FKeysStale = false;
    }
  } else if (FDisplay) {
    uint64_t now = MonotonicUs();
    if (!FKeymapValid || now - FKeymapTimeUs >= FreshUs) {
      char keys[32];
      XQueryKeymap(FDisplay, keys);
      std::memcpy(FKeymap, keys, sizeof FKeymap);
      FKeymapTimeUs = now;
      FKeymapValid = true;
    }
  }
  if (FDisplay) {
    for (uint8_t code : k->Codes)
      if (code != 0 && (FKeymap[code >> 3] & (1u << (code & 7))) != 0) return true;
    return false;
  }
  SDL_PumpEvents();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (SDL_Scancode sc : k->Scancodes)
    if (sc != SDL_SCANCODE_UNKNOWN && int(sc) < count && state[sc]) return true;
  return false;
}

TPoint TDesktopInput::CursorPos() {
  if (FDisplay) {
    uint64_t now = MonotonicUs();
    if (FEvented) {
      Refresh();
      if (!FCursorStale && FCursorValid && now - FCursorTimeUs < CursorTrustUs) return FCursor;
    } else if (FCursorValid && now - FCursorTimeUs < FreshUs) {
      return FCursor;
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    // False: the pointer is on another screen of a multi-screen display; SDL knows
    // how to look there.
    if (XQueryPointer(FDisplay, DefaultRootWindow(FDisplay), &root, &child, &rootX, &rootY, &winX,
                      &winY, &mask)) {
      FCursor = {rootX, rootY};
      FCursorTimeUs = now;
      FCursorValid = true;
      FCursorStale = false;
      return FCursor;
    }
  }
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return {x, y};
}
