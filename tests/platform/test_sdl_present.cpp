// The SDL backend's presents under SDL's dummy video driver, whose window surface is
// plain memory: after every present the window surface holds exactly the form, however
// the form was drawn, however much of it each present covered, and across a second form
// and a resize. The backend skips blocks it believes unchanged, so a wrong belief shows
// here as a pixel that differs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/backends.h"
#include "platform/gdi.h"
#include "platform/sdl/sdl_backend.h"

namespace {

class SdlPresent : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("GDK_SCALE");
    unsetenv("DISPLAY");  // see the gamepad tests: no session bus through an X server
    TBackendOptions o;
    o.Scale = 1;
    Backend = CreateSdlBackend(o);
    Backend->OpenWindow("present", TSurface(), 0, 0, 642, 460);
    // The backend's only window is the newest one.
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) Window = w;
    ASSERT_NE(Window, nullptr);
  }
  void TearDown() override { Backend.reset(); }

  // The pixels of the window surface that differ from the form, and the first of them.
  int Differences(const TSurface& form, std::string& first) {
    SDL_Surface* ws = SDL_GetWindowSurface(Window);
    EXPECT_NE(ws, nullptr);
    if (!ws) return -1;
    EXPECT_EQ(ws->format->format, SDL_PIXELFORMAT_RGB888);
    int n = 0;
    for (int y = 0; y < std::min(form.Height, ws->h); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ws->pixels) + y * ws->pitch);
      for (int x = 0; x < std::min(form.Width, ws->w); ++x)
        if (row[x] != form.Pixel(x, y) && n++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
    return n;
  }
  void PresentDirty(TSurface& form) {
    Backend->Present(form, form.Dirty);
    form.Clean();
  }

  std::unique_ptr<TBackend> Backend;
  SDL_Window* Window = nullptr;
};

TEST_F(SdlPresent, TheWindowAlwaysShowsTheForm) {
  TSurface form(642, 460), tiles(50, 25), other(642, 460);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 50; ++x) tiles.Row(y)[x] = uint32_t(x * 5003 + y * 7919) & 0xFFFFFF;
  tiles.MarkDirty({0, 0, 50, 25});
  TCanvas f(&form), t(&tiles), o(&other);
  std::mt19937 rng(4711);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  PresentDirty(form);
  for (int step = 0; step < 400; ++step) {
    std::string what;
    const int kind = pick(100);
    if (kind < 50) {  // a board of tiles, a few of them changed
      what = "board";
      for (int i = 0; i < 26 * 16; ++i)
        BitBlt(&f, 7 + 24 * (i % 26), 68 + 24 * (i / 26), 24, 24, &t, pick(40) == 0 ? 25 : 0, 0, SRCCOPY);
    } else if (kind < 65) {  // a sprite
      what = "sprite";
      BitBlt(&f, pick(660) - 10, pick(480) - 10, 14, 22, &t, 3, 1, SRCPAINT);
    } else if (kind < 75) {  // pixels by hand, marked
      what = "by hand";
      const int x = pick(642), y = pick(460);
      form.Row(y)[x] ^= 0x808080;
      form.MarkDirty({x, y, 1, 1});
    } else if (kind < 85) {  // black
      what = "black";
      BitBlt(&f, pick(642), pick(460), 1 + pick(90), 1 + pick(90), nullptr, 0, 0, BLACKNESS);
    } else if (kind < 92) {  // presented in two parts: the top half now, the rest later
      what = "in parts";
      BitBlt(&f, 0, 0, 642, 460, &t, 0, 0, SRCAND);
      Backend->Present(form, {0, 0, 642, 230});
    } else if (kind < 96) {  // another form for a while, then this one again
      what = "other form";
      BitBlt(&o, 0, 0, 642, 460, &f, 1, 1, SRCCOPY);
      PresentDirty(other);
      std::string first;
      ASSERT_EQ(Differences(other, first), 0) << "the other form, first at " << first << " after step " << step;
      form.MarkDirty({0, 0, 642, 460});  // the window shows the other one: all of this one again
    } else {  // the window resized away and back
      what = "resized";
      Backend->SetBounds(0, 0, 320, 200);
      Backend->SetBounds(0, 0, 642, 460);
      form.MarkDirty({0, 0, 642, 460});
    }
    PresentDirty(form);
    std::string first;
    ASSERT_EQ(Differences(form, first), 0) << "first at " << first << " after step " << step << " (" << what << ")";
  }
}

}  // namespace
