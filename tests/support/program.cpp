// The headless program harness shared by the game's tests.
#include "tests/support/program.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "menus/menu_pages.h"
#include "platform/core/draw/png_file.h"
#include "platform/core/system/resources.h"
#include "platform/core/seam/scaled_backend.h"
#include "presentation/menu_panel.h"
#include "presentation/sound_effects.h"
#include "state/form.h"
#include "shell/program_reset.h"
#include "state/game_state.h"
#include "state/sounds.h"

// Boots the program on a headless backend inside a temporary working folder, then lets a test
// drive it through virtual time and inspect its surfaces and sound requests. Input goes to the
// backend, while the Run methods turn the application's event loop so that handlers react to it.
// The current folder, Application and Form1 are shared by the whole process, so one instance must
// be gone before the next is made.
TProgram::TProgram(TBootOptions options) {
  char templ[] = "/tmp/mrwuzzel-test-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("cannot make a test folder");
  FFolder = templ;
  FOldFolder = std::filesystem::current_path().string();
  std::filesystem::current_path(FFolder);
  if (options.BeforeStart) options.BeforeStart();

  ResetProgramState();
  auto backend = std::make_unique<THeadlessBackend>(options.StartTick, options.Seed);
  // Ownership moves on through the optional wrappers to Application; this plain pointer still
  // reaches the innermost backend for input, clock and sound requests.
  FBackend = backend.get();
  FScale = options.Scale;
  backend->Monitor = options.Monitor;
  std::unique_ptr<TBackend> top = std::move(backend);
  if (FScale > 1 || !options.Monitor.Empty())
    top = std::make_unique<TScaledBackend>(std::move(top), FScale, false);
  if (options.WrapBackend) top = options.WrapBackend(std::move(top));
  Application.Initialize(std::move(top));
  Application.CreateForm(Form1);
  Application.ProcessMessages();  // the first paint
}

TProgram::~TProgram() {
  Application.Shutdown();
  Form1 = nullptr;
  ResetProgramState();
  // The error code overloads keep a failed cleanup from throwing out of the destructor. The old
  // folder is restored first, since Windows refuses to remove a current folder.
  std::error_code ec;
  std::filesystem::current_path(FOldFolder, ec);
  std::filesystem::remove_all(FFolder, ec);
}

void TProgram::RunFor(uint64_t ms) { RunUntil(Now() + ms); }

void TProgram::RunUntil(uint64_t t) { Application.RunUntil(t); }

bool TProgram::RunUntilTrue(const std::function<bool()>& pred, uint64_t ms) {
  uint64_t end = Now() + ms;
  // The condition is tested before the clock, so it gets one check even with ms 0, and another at
  // the deadline itself.
  while (!pred()) {
    if (Now() >= end || Application.Terminated()) return false;
    RunFor(1);
  }
  return true;
}

void TProgram::After(uint64_t delay, std::function<void()> action) {
  FBackend->At(Now() + delay, std::move(action));
}

void TProgram::HoldKey(int vk, uint64_t from, uint64_t to) {
  THeadlessBackend* b = FBackend;
  b->At(Now() + from, [b, vk] { b->PressKey(vk); });
  b->At(Now() + to, [b, vk] { b->ReleaseKey(vk); });
}

void TProgram::Click(int windowX, int windowY, TMouseButton button) {
  MoveCursor(windowX, windowY);
  RunFor(30);  // a tick makes the spot the hover item
  FBackend->MouseDown(button);
  RunFor(30);
  FBackend->MouseUp(button);
  RunFor(30);
}

void TProgram::ClickItem(int item, TMouseButton button) {
  const THotspot& h = Hotspots[item];
  Click(h.X + h.W / 2, h.Y + h.H / 2, button);
}

const TSurface& TProgram::BackBuffer() const { return BackBufferImage()->Bitmap; }
const TSurface& TProgram::FormSurface() const { return Form1->Surface(); }

uint32_t TProgram::PicturePixel(HDC picture, int x, int y) { return PictureOf(picture).Pixel(x, y); }

std::vector<int> TProgram::SoundsPlayed() const {
  std::vector<int> out;
  for (const auto& r : FBackend->SoundRequests) {
    // Stays 0 when no effect matches, so an unknown sound still takes its place in the order.
    int index = 0;
    for (int i = 1; i <= 6; ++i) {
      // Sounds[] is released on close; compare with the resources themselves.
      std::span<const uint8_t> res = FindResource("WAVE", SoundNames[i]);
      // Compares addresses, not contents: a request matches only if it points at the resource's
      // own bytes.
      if (!res.empty() && res.data() == r.Data) index = i;
    }
    out.push_back(index);
  }
  return out;
}

// Without the leading colons the member would call itself forever.
void TProgram::SavePng(const TSurface& s, const std::string& path) { ::SavePng(s, path); }
