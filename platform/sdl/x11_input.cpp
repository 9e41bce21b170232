// The keys the game polls and the mouse cursor, read from the X server itself.
//
// The game never takes key events; it asks "is F12 down now?" on every tick, also
// while another program has the focus (the boss key) or our window is unmapped
// (F12 must bring a collapsed window back). Only the X server knows that, so on X11
// we keep a connection of our own and ask it with XQueryKeymap.
//
// The cursor is asked the same way. SDL's global mouse state is a cache that only
// raw device motion refreshes: a pointer moved by another client (XTEST, as in the
// end-to-end tests, or a warp) leaves it stale, and the hover and the window drag would
// follow a cursor that is not there.

// The backend header comes first: Xlib's macros must not reach the toolkit's names.
#include "platform/sdl/sdl_backend.h"

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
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
};

// How long one answer of the server stands for the present moment.
constexpr uint64_t FreshUs = 1000;

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000u + uint64_t(ts.tv_nsec) / 1000u;
}

// The X server went away. Xlib's default handler calls exit(), whose clean-up then
// blocks on the dead connection and spins for ever; leave at once with one clear line.
int OnLostDisplay(Display*) {
  static const char kMessage[] = "mrwuzzel: the connection to the display was lost\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  _exit(1);
}

}  // namespace

TDesktopInput::TDesktopInput() {
  // Not X11 (Wayland, or SDL's invisible drivers): SDL's own view is all there is.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    FDisplay = XOpenDisplay(nullptr);
    XSetIOErrorHandler(OnLostDisplay);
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

bool TDesktopInput::KeyDown(int vk) {
  const TKey* k = Find(vk);
  if (!k) return false;
  if (FDisplay) {
    uint64_t now = MonotonicUs();
    if (!FKeymapValid || now - FKeymapTimeUs >= FreshUs) {
      char keys[32];
      XQueryKeymap(FDisplay, keys);
      std::memcpy(FKeymap, keys, sizeof FKeymap);
      FKeymapTimeUs = now;
      FKeymapValid = true;
    }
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
    if (FCursorValid && now - FCursorTimeUs < FreshUs) return FCursor;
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
      return FCursor;
    }
  }
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return {x, y};
}
