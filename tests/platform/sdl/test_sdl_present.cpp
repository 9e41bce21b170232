// The SDL backend's presents: after every present the window holds exactly the form,
// however the form was drawn, however much of it each present covered, and across a
// second form and a resize. The backend skips blocks it believes unchanged, so a wrong
// belief shows here as a pixel that differs. Under SDL's dummy video driver the window
// surface is plain memory; on the X server of the test run (skipped without one) the
// window is read back from the server once the presents were taken, at scales 1 to 3
// (above 1 the server scales), and also where the server offers less.
// Only on Linux: the SDL backend.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/seam/window_backend.h"
#include "platform/core/draw/gdi.h"
#include "platform/core/seam/scaled_backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "tests/platform/sdl/x11_window_pixels.h"

namespace {

// The X server of the run, as the process started (a case before may have unset it).
const std::string TestDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";

// How the X server is used: all it offers, no shared image of ours (SDL's window
// surface), or our image without the server's scaling.
enum class TOffer { All, NoImage, NoScaling };
struct TPresentCase {
  const char* Driver;
  int Scale;
  TOffer Offer = TOffer::All;
};
void PrintTo(const TPresentCase& c, std::ostream* os) {
  *os << c.Driver << " at scale " << c.Scale
      << (c.Offer == TOffer::NoImage     ? ", no image"
          : c.Offer == TOffer::NoScaling ? ", not scaled by the server"
                                         : "");
}

class SdlPresent : public testing::TestWithParam<TPresentCase> {
 protected:
  void SetUp() override {
    const TPresentCase& c = GetParam();
    X11 = std::string(c.Driver) == "x11";
    if (X11 && TestDisplay.empty()) GTEST_SKIP() << "no X server (DISPLAY)";
    if (X11) {
      // One window on the screen at a time: the server keeps no pixels of a window
      // another one covers, and the cases may run side by side.
      std::string lock = "/tmp/mrwuzzel-present-test-" + std::to_string(getuid()) + ".lock";
      ScreenLock = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(ScreenLock, 0) << lock;
      ASSERT_EQ(flock(ScreenLock, LOCK_EX), 0);
    }
    setenv("SDL_VIDEODRIVER", c.Driver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("GDK_SCALE");
    if (X11)
      setenv("DISPLAY", TestDisplay.c_str(), 1);
    else
      unsetenv("DISPLAY");  // see the gamepad tests: no session bus through an X server
    TBackendOptions o;
    o.Scale = c.Scale;
    Backend = CreateWindowBackend(o);
    Sdl = dynamic_cast<TSdlBackend*>(Backend.get());
    if (auto* scaled = dynamic_cast<TScaledBackend*>(Backend.get())) {
      Sdl = dynamic_cast<TSdlBackend*>(&scaled->Inner());
      TRect screen = scaled->Inner().ScreenBounds();
      if (screen.W < 642 * c.Scale || screen.H < 460 * c.Scale)
        GTEST_SKIP() << "the screen is too small for scale " << c.Scale;
    }
    ASSERT_NE(Sdl, nullptr);
    Backend->OpenWindow("present", TSurface(), 0, 0, 642, 460);
    if (c.Offer != TOffer::All) Sdl->RefuseImage(c.Offer == TOffer::NoImage);
    // The backend's only window is the newest one.
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) Window = w;
    ASSERT_NE(Window, nullptr);
  }
  void TearDown() override {
    Backend.reset();
    if (ScreenLock >= 0) close(ScreenLock);
  }

  // The window's pixels that differ from the form, and the first of them.
  int Differences(const TSurface& form, std::string& first) {
    const int scale = GetParam().Scale;
    int w = 0, h = 0;
    if (X11) {
      Sdl->FinishPresents();
      EXPECT_EQ(Sdl->PresentsSharedImage(), GetParam().Offer != TOffer::NoImage);
      EXPECT_EQ(Sdl->ServerScales(), GetParam().Scale > 1 && GetParam().Offer == TOffer::All);
      EXPECT_TRUE(ReadX11WindowPixels(Window, Shown, w, h));
    } else {
      SDL_Surface* ws = SDL_GetWindowSurface(Window);
      EXPECT_NE(ws, nullptr);
      if (!ws) return -1;
      EXPECT_EQ(ws->format->format, SDL_PIXELFORMAT_RGB888);
      w = ws->w;
      h = ws->h;
      Shown.resize(size_t(w) * size_t(h));
      for (int y = 0; y < h; ++y)
        std::memcpy(Shown.data() + size_t(y) * size_t(w),
                    static_cast<const uint8_t*>(ws->pixels) + y * ws->pitch, size_t(w) * 4);
    }
    int n = 0;
    for (int y = 0; y < std::min(scale * form.Height, h); ++y)
      for (int x = 0; x < std::min(scale * form.Width, w); ++x)
        if (Shown[size_t(y) * size_t(w) + size_t(x)] != form.Pixel(x / scale, y / scale) &&
            n++ == 0)
          first = std::to_string(x) + "," + std::to_string(y);
    return n;
  }
  void PresentDirty(TSurface& form) {
    Backend->Present(form, form.Dirty);
    form.Clean();
  }

  std::unique_ptr<TBackend> Backend;
  TSdlBackend* Sdl = nullptr;
  SDL_Window* Window = nullptr;
  bool X11 = false;
  int ScreenLock = -1;
  std::vector<uint32_t> Shown;
};

TEST_P(SdlPresent, TheWindowAlwaysShowsTheForm) {
  TSurface form(642, 460), tiles(50, 25), other(642, 460);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 50; ++x) tiles.Row(y)[x] = uint32_t(x * 5003 + y * 7919) & 0xFFFFFF;
  tiles.MarkDirty({0, 0, 50, 25});
  TCanvas f(&form), t(&tiles), o(&other);
  std::mt19937 rng(4711);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  PresentDirty(form);
  // Scaled, each look reads scale * scale times the pixels back from the server.
  const int steps = 400 / (GetParam().Scale * GetParam().Scale);
  for (int step = 0; step < steps; ++step) {
    std::string what;
    const int kind = pick(100);
    if (kind < 50) {  // a board of tiles, a few of them changed
      what = "board";
      for (int i = 0; i < 26 * 16; ++i)
        BitBlt(&f, 7 + 24 * (i % 26), 68 + 24 * (i / 26), 24, 24, &t, pick(40) == 0 ? 25 : 0, 0,
               SRCCOPY);
    } else if (kind < 65) {  // a sprite
      what = "sprite";
      BitBlt(&f, pick(660) - 10, pick(480) - 10, 14, 22, &t, 3, 1, SRCPAINT);
    } else if (kind < 72) {  // pixels by hand, marked
      what = "by hand";
      const int x = pick(642), y = pick(460);
      form.Row(y)[x] ^= 0x808080;
      form.MarkDirty({x, y, 1, 1});
    } else if (kind < 75) {  // pixels by hand all over: more changed places than rectangles sent
      what = "scattered";
      for (int i = 0; i < 300; ++i) {
        const int x = pick(642), y = pick(460);
        form.Row(y)[x] ^= 0x404040;
        form.MarkDirty({x, y, 1, 1});
      }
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
      ASSERT_EQ(Differences(other, first), 0)
          << "the other form, first at " << first << " after step " << step;
      form.MarkDirty({0, 0, 642, 460});  // the window shows the other one: all of this one again
    } else {                             // the window resized away and back
      what = "resized";
      Backend->SetBounds(0, 0, 320, 200);
      Backend->SetBounds(0, 0, 642, 460);
      form.MarkDirty({0, 0, 642, 460});
    }
    PresentDirty(form);
    std::string first;
    ASSERT_EQ(Differences(form, first), 0)
        << "first at " << first << " after step " << step << " (" << what << ")";
  }
}

std::string CaseName(const testing::TestParamInfo<TPresentCase>& i) {
  const char* offer[] = {"", "_no_image", "_no_server_scaling"};
  return std::string(i.param.Driver) + "_scale" + std::to_string(i.param.Scale) +
         offer[int(i.param.Offer)];
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlPresent,
                         testing::Values(TPresentCase{"dummy", 1}, TPresentCase{"x11", 1},
                                         TPresentCase{"x11", 2}, TPresentCase{"x11", 3},
                                         TPresentCase{"x11", 1, TOffer::NoImage},
                                         TPresentCase{"x11", 2, TOffer::NoImage},
                                         TPresentCase{"x11", 2, TOffer::NoScaling}),
                         CaseName);

}  // namespace
