// The SDL backend's gamepad, with SDL's virtual joystick under its dummy video driver:
// which controls are which keys, hot-plugging both ways, and a d-pad that walks the
// hero in the real program.
// Only on Linux: the SDL backend.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/seam/window_backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "shell/commands.h"
#include "shell/program_reset.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"

namespace {

const int AllKeys[] = {VK_RETURN, VK_PRIOR, VK_NEXT, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_F12};

class SdlGamepad : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("GDK_SCALE");
    // No X server either: with DISPLAY set, SDL's D-Bus client looks for a session bus
    // through it and keeps an allocation to the end, which the leak check would report.
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    if (Pad) SDL_JoystickClose(Pad);
    Backend.reset();  // SDL_Quit: the virtual joystick goes with it
  }
  void Start() {
    TBackendOptions o;
    o.Scale = 1;
    Backend = CreateWindowBackend(o);
  }
  // A virtual game controller with every standard button and axis, in SDL's order.
  void Plug() {
    Index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(Index, 0) << SDL_GetError();
    Pad = SDL_JoystickOpen(Index);
    ASSERT_NE(Pad, nullptr) << SDL_GetError();
  }
  void Unplug() {
    SDL_JoystickClose(Pad);
    Pad = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(Index), 0) << SDL_GetError();
  }
  // Takes the backend's events, as the toolkit does on every tick.
  void Pump() {
    TBackendEvent e;
    while (Backend->PollEvent(e)) {}
  }
  // The keys as the game sees them now. The gamepad reads the controllers at most once
  // a millisecond, so the state set just before is read afresh after 2 ms.
  std::vector<int> Held() {
    SDL_Delay(2);
    std::vector<int> held;
    for (int vk : AllKeys)
      if (Backend->KeyDown(vk)) held.push_back(vk);
    return held;
  }
  std::unique_ptr<TBackend> Backend;
  SDL_Joystick* Pad = nullptr;
  int Index = -1;
};

TEST_F(SdlGamepad, DpadAndLeftStickAreTheArrowsAIsEnterAndNothingElseCounts) {
  Start();
  EXPECT_FALSE(Backend->GamepadAttached());
  EXPECT_EQ(Held(), std::vector<int>{});
  Plug();
  Pump();  // the controller's added event: plugged in while the program runs
  ASSERT_TRUE(Backend->GamepadAttached());

  struct Case {
    const char* what;
    int button;  // -1: none
    int axis;    // -1: none
    int16_t value;
    std::vector<int> keys;
  } cases[] = {
      {"nothing", -1, -1, 0, {}},
      {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, {VK_UP}},
      {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, {VK_DOWN}},
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, {VK_LEFT}},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, {VK_RIGHT}},
      {"A", SDL_CONTROLLER_BUTTON_A, -1, 0, {VK_RETURN}},
      {"B", SDL_CONTROLLER_BUTTON_B, -1, 0, {}},
      {"X", SDL_CONTROLLER_BUTTON_X, -1, 0, {}},
      {"Y", SDL_CONTROLLER_BUTTON_Y, -1, 0, {}},
      {"start", SDL_CONTROLLER_BUTTON_START, -1, 0, {}},
      {"back", SDL_CONTROLLER_BUTTON_BACK, -1, 0, {}},
      {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, {}},
      {"stick up, past half", -1, SDL_CONTROLLER_AXIS_LEFTY, -20000, {VK_UP}},
      {"stick up, under half", -1, SDL_CONTROLLER_AXIS_LEFTY, -15000, {}},
      {"stick down, all the way", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, {VK_DOWN}},
      {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, {VK_LEFT}},
      {"stick right, past half", -1, SDL_CONTROLLER_AXIS_LEFTX, 17000, {VK_RIGHT}},
      {"stick right, under half", -1, SDL_CONTROLLER_AXIS_LEFTX, 16000, {}},
      {"right stick", -1, SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},
      {"right stick up", -1, SDL_CONTROLLER_AXIS_RIGHTY, -32768, {}},
      {"trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
  };
  for (const Case& c : cases) {
    if (c.button >= 0) SDL_JoystickSetVirtualButton(Pad, c.button, 1);
    if (c.axis >= 0) SDL_JoystickSetVirtualAxis(Pad, c.axis, c.value);
    EXPECT_EQ(Held(), c.keys) << c.what;
    EXPECT_EQ(Held(), c.keys) << c.what << ", still held";
    if (c.button >= 0) SDL_JoystickSetVirtualButton(Pad, c.button, 0);
    if (c.axis >= 0) SDL_JoystickSetVirtualAxis(Pad, c.axis, 0);
    EXPECT_EQ(Held(), std::vector<int>{}) << c.what << ", let go";
  }
  // Two at once: a diagonal of the d-pad is both arrows, A beside it too.
  SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  SDL_JoystickSetVirtualAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(Held(), (std::vector<int>{VK_RETURN, VK_UP, VK_RIGHT}));

  Unplug();
  Pump();  // the removed event
  EXPECT_FALSE(Backend->GamepadAttached());
  EXPECT_EQ(Held(), std::vector<int>{});
}

TEST_F(SdlGamepad, AControllerPluggedInBeforeStartCountsOnceAndAtOnce) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  Plug();
  Start();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);  // the backend holds its own
  EXPECT_TRUE(Backend->GamepadAttached());
  SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
  EXPECT_EQ(Held(), std::vector<int>{VK_DOWN});
  Pump();  // its added event comes too, and must not open it a second time
  Unplug();
  Pump();
  EXPECT_FALSE(Backend->GamepadAttached());
}

// The SDL backend with its window focused, as a window manager gives a new window the
// focus (the dummy driver has none to give, and the arrows count only with the focus).
struct TFocusedSdlBackend : TSdlBackend {
  bool HasFocus() override { return true; }
};

// The real program on the SDL backend: a new game, then the d-pad held to the right
// (the hero starts at the left edge).
TEST_F(SdlGamepad, ADpadWalksTheHero) {
  char folder[] = "/tmp/mrwuzzel-gamepad-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  ResetProgramState();
  Backend = std::make_unique<TFocusedSdlBackend>();
  Plug();
  Application.Initialize(std::move(Backend));
  Application.CreateForm(Form1);
  Application.ProcessMessages();
  RunHotspotCommand(4);  // "neues Spiel"
  auto runUntil = [](auto pred, uint32_t ms) {
    uint32_t start = GetTickCount();
    while (!pred() && GetTickCount() - start < ms)
      Application.RunUntil(Application.Backend().Now() + 5);
    return pred();
  };
  ASSERT_TRUE(runUntil([] { return Game.Running && !Game.Busy; }, 30'000));
  const TPlayer before = Player;
  SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  EXPECT_TRUE(runUntil([&] { return Player.Col > before.Col; }, 20'000))
      << "the hero stayed at column " << int(Player.Col);
  EXPECT_EQ(Player.Row, before.Row);
  SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
  // Let go, the hero finishes the step begun and stands.
  runUntil([] { return Player.DirX == 0 && Player.OffsetX == 0; }, 10'000);
  const TPlayer stood = Player;
  Application.RunUntil(Application.Backend().Now() + 500);
  EXPECT_EQ(Player.Col, stood.Col);

  SDL_JoystickClose(Pad);
  Pad = nullptr;
  Application.Shutdown();
  Form1 = nullptr;
  ResetProgramState();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(folder);
}

}  // namespace
