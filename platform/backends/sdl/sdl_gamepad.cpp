// Game controllers for the polled keys (see sdl_gamepad.h).
//
// The game asks for keys on every tick, and several in a row; SDL's view of the
// controllers is brought up to date at most once a millisecond, so a held d-pad counts
// exactly as long as it is held and the questions of one tick cost one update.

#include "platform/backends/sdl/sdl_gamepad.h"

#include <ctime>

#include "platform/core/seam/seam_types.h"

namespace {

// Past half of the stick's travel (SDL's axes run from -32768 to 32767).
constexpr int16_t StickHalf = 16384;
constexpr uint64_t FreshUs = 1000;

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000u + uint64_t(ts.tv_nsec) / 1000u;
}

bool Held(SDL_GameController* c, int vk) {
  auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
  auto axis = [c](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a); };
  switch (vk) {
    case VK_LEFT:
      return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
             axis(SDL_CONTROLLER_AXIS_LEFTX) < -StickHalf;
    case VK_RIGHT:
      return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
             axis(SDL_CONTROLLER_AXIS_LEFTX) > StickHalf;
    case VK_UP:
      return button(SDL_CONTROLLER_BUTTON_DPAD_UP) || axis(SDL_CONTROLLER_AXIS_LEFTY) < -StickHalf;
    case VK_DOWN:
      return button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || axis(SDL_CONTROLLER_AXIS_LEFTY) > StickHalf;
    case VK_RETURN: return button(SDL_CONTROLLER_BUTTON_A);
    default: return false;
  }
}

}  // namespace

TSdlGamepad::TSdlGamepad() {
  // The controllers' state also while no window of ours has SDL's keyboard focus, as the
  // keys' state is read for the whole desktop: the game itself decides what counts
  // without the focus. SDL would otherwise drop every change of state meanwhile.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  FUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!FUp) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

TSdlGamepad::~TSdlGamepad() {
  for (const TPad& p : FPads) SDL_GameControllerClose(p.Controller);
  if (FUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void TSdlGamepad::Open(int deviceIndex) {
  if (!FUp || !SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const TPad& p : FPads)
    if (p.Id == id) return;  // the added event of one opened at start-up
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (c) FPads.push_back({c, id});
}

void TSdlGamepad::Close(SDL_JoystickID id) {
  for (size_t i = 0; i < FPads.size(); ++i) {
    if (FPads[i].Id != id) continue;
    SDL_GameControllerClose(FPads[i].Controller);
    FPads.erase(FPads.begin() + long(i));
    return;
  }
}

bool TSdlGamepad::OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); return true;     // a device index
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); return true;  // an instance id
    default: return false;
  }
}

void TSdlGamepad::Update() {
  uint64_t now = MonotonicUs();
  if (FUpdated && now - FUpdatedUs < FreshUs) return;
  SDL_GameControllerUpdate();
  FUpdatedUs = now;
  FUpdated = true;
}

bool TSdlGamepad::Pressed(int vk) {
  if (FPads.empty()) return false;
  Update();
  for (const TPad& p : FPads)
    if (Held(p.Controller, vk)) return true;
  return false;
}
