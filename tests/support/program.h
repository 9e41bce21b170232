// Boots the whole program on the headless backend for one test, in a fresh temporary
// folder (the high-score file lives in the current folder), and drives it.
//
//   TProgram p;                      // FormCreate has run, the window is painted
//   p.HoldKey(VK_UP, 0, 500);        // from now to now + 500 ms
//   p.RunFor(1000);                  // virtual milliseconds, through the real handlers
//   EXPECT_EQ(p.BackBufferPixel(10, 70), ...);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/toolkit/toolkit.h"

struct TBootOptions {
  uint64_t StartTick = 3'600'000;  // uptime-like, so zero timestamps are long overdue
  uint64_t Seed = 1;
  // Called in the test folder before the program starts (e.g. to write HIGHSCORE.DAT).
  std::function<void()> BeforeStart;
  // Above 1: the program runs scaled (TScaledBackend over the headless backend), and
  // the window places of the input below are program pixels, as at scale 1.
  int Scale = 1;
  // Not empty: the screen the window opens on (the program then runs through the
  // scaling layer also at scale 1, as the real backends do, placing it there).
  TRect Monitor;
  // Set: the program runs over what this makes of its backend (e.g. a recorder around
  // it), made after BeforeStart in the test folder.
  std::function<std::unique_ptr<TBackend>(std::unique_ptr<TBackend>)> WrapBackend;
};

class TProgram {
 public:
  explicit TProgram(TBootOptions options = {});
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // The headless backend: at a scale above 1 it holds the scaled window, in screen pixels.
  THeadlessBackend& Backend() { return *FBackend; }
  uint64_t Now() { return FBackend->Now(); }
  const std::string& Folder() const { return FFolder; }

  // Runs the real event loop for ms virtual milliseconds (a sequence that runs nested
  // in a handler finishes first, so the clock may end up later).
  void RunFor(uint64_t ms);
  void RunUntil(uint64_t t);
  // Runs until pred() holds or ms pass; true if it held.
  bool RunUntilTrue(const std::function<bool()>& pred, uint64_t ms = 60'000);
  // Schedules an action at now + delay.
  void After(uint64_t delay, std::function<void()> action);

  // Input. Times are relative to now.
  void HoldKey(int vk, uint64_t from, uint64_t to);
  void PressKey(int vk) { FBackend->PressKey(vk); }
  void ReleaseKey(int vk) { FBackend->ReleaseKey(vk); }
  void MoveCursor(int windowX, int windowY) {
    FBackend->SetCursorWindow(windowX * FScale, windowY * FScale);
  }
  // Moves the cursor to a window point, lets a tick make it the hover item, then presses
  // and releases the button (also a tick later).
  void Click(int windowX, int windowY, TMouseButton button = mbLeft);
  // Clicks the centre of hotspot item 1..11.
  void ClickItem(int item, TMouseButton button = mbLeft);
  void Type(const std::string& utf8) { FBackend->Type(utf8); }

  // What the program shows.
  const TSurface& BackBuffer() const;
  const TSurface& FormSurface() const;
  uint32_t BackBufferPixel(int x, int y) const { return BackBuffer().Pixel(x, y); }
  uint32_t FormPixel(int x, int y) const { return FormSurface().Pixel(x, y); }
  // A pixel of one of the game's pictures (TileSheet(), HeroStrip() ... of state/form.h),
  // for comparisons.
  static uint32_t PicturePixel(HDC picture, int x, int y);
  // The sound effect indexes (1..6) requested so far, in order.
  std::vector<int> SoundsPlayed() const;
  void ClearSounds() { FBackend->SoundRequests.clear(); }

  // Writes a surface as PNG (for looking at a test's pictures).
  static void SavePng(const TSurface& s, const std::string& path);

 private:
  THeadlessBackend* FBackend = nullptr;
  int FScale = 1;
  std::string FFolder;
  std::string FOldFolder;
};
