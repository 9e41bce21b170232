// Game controllers as a second keyboard for the keys the game polls: the d-pad and
// the left stick are the arrow keys, "A" is Enter. Nothing else of a controller means
// anything to the game.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

class TSdlGamepad {
 public:
  // Opens every game controller plugged in now; later ones come as device events.
  // Without the game controller subsystem there is simply no gamepad.
  TSdlGamepad();
  ~TSdlGamepad();
  TSdlGamepad(const TSdlGamepad&) = delete;
  TSdlGamepad& operator=(const TSdlGamepad&) = delete;

  // Takes SDL's controller added and removed events; false for any other event.
  bool OnEvent(const SDL_Event& e);
  // The key vk (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN) is held on a controller,
  // as of now: the controllers' state is read when asked.
  bool Pressed(int vk);
  bool Attached() const { return !FPads.empty(); }

 private:
  struct TPad {
    SDL_GameController* Controller;
    SDL_JoystickID Id;
  };
  bool FUp = false;  // the subsystem is ours to quit
  std::vector<TPad> FPads;
  uint64_t FUpdatedUs = 0;
  bool FUpdated = false;
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  void Update();
};
