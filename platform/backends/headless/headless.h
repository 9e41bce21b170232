// The test backend: a virtual millisecond clock, scripted keys, cursor, mouse and typing,
// recorded sound requests, the window as plain values, no display and no audio.
//
// Time advances only while the program waits (the event loop, "pump until T" loops,
// Sleep), straight to the next deadline or scheduled action, so a whole round with its
// animations runs in milliseconds of wall time and every run is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/seam/backend.h"

class THeadlessBackend : public TBackend {
 public:
  // startTick: the clock at boot (an uptime-like value, so that the first intervals the
  // game measures from zero timestamps are long overdue, as on a real machine).
  explicit THeadlessBackend(uint64_t startTick = 3'600'000, uint64_t seed = 1);

  // Schedules an action at virtual time t (on Now()'s clock). Actions run in time order
  // (in order of scheduling for equal times) as soon as the clock reaches t, also while
  // the program waits inside a handler.
  void At(uint64_t t, std::function<void()> action);

  // Input, effective at once (call them from scheduled actions or between runs).
  // A key goes down on the whole keyboard; Escape and P, pressed while the window has the
  // focus, come to it as a KeyPress too, as the window systems send them.
  void PressKey(int vk);
  void ReleaseKey(int vk) { FInputSerial += FKeys.erase(vk); }
  void SetCursorScreen(int x, int y);
  void SetCursorWindow(int x, int y) { SetCursorScreen(FWinX + x, FWinY + y); }
  void MouseDown(TMouseButton b = mbLeft);  // at the cursor
  void MouseUp(TMouseButton b = mbLeft);
  void Type(const std::string& utf8);
  void TypeBackspace();
  // The mouse wheel turned over the window by notches (positive away from the user).
  void TurnWheel(int notches);
  void RequestClose();
  void SetFocus(bool focused);
  // The user brings a minimised window back from the task bar.
  void RestoreFromTaskbar();
  // The window manager or the user moves the window to the screen place (x, y).
  void MoveFromOutside(int x, int y);
  // F11 (or Alt+Enter) pressed in the window.
  void PressFullscreenKey();
  // A key a replay's viewer presses in the window (noted only while asked for).
  void PressWindowKey(TWindowKey key) {
    if (FReportKeys) FKeyPresses.push_back(key);
  }
  const std::string& Caption() const { return FCaption; }  // Windows-1252
  // The screen the window opens on, for ScreenBounds (empty: not known).
  TRect Monitor;

  // What the program did.
  struct TSoundRequest {
    uint64_t Time;
    const uint8_t* Data;
    size_t Size;
  };
  std::vector<TSoundRequest> SoundRequests;
  const TSurface& Screen() const { return FScreen; }  // the window as last presented
  int WindowX() const { return FWinX; }
  int WindowY() const { return FWinY; }
  int WindowW() const { return FWinW; }
  int WindowH() const { return FWinH; }
  bool WindowOpen() const { return FOpen; }
  bool Mapped() const { return FOpen && FWinH > 0 && !FMinimized; }
  bool Minimized() const { return FMinimized; }
  std::vector<std::string> Errors;  // messages shown to the user
  uint64_t Presents = 0;
  // Called with what every Present shows, after it (for benchmarks and tests).
  std::function<void(const TSurface& form, const TRect& r)> OnPresent;

  // TBackend
  uint64_t Now() override { return FNow; }
  uint64_t RandomSeed() override { return FSeed; }
  bool KeyDown(int vk) override { return FKeys.count(vk) != 0; }
  TPoint CursorPos() override { return FCursor; }
  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override;
  // Tick skipping: allowed unless a test turns it off here (or MRWUZZEL_TICK_SKIPPING=0
  // turns it off in the toolkit); every change of the keys, the cursor and the focus
  // counts as input.
  bool AllowTickSkipping = true;
  bool TickSkippingAllowed() override { return AllowTickSkipping; }
  uint64_t InputSerial() override { return FInputSerial; }
  void WaitInput(uint64_t deadline, uint64_t serial) override;
  void Sleep(uint32_t ms) override;
  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override;
  void SetIconSizes(const std::vector<TIconPicture>& sizes) override { IconSizes = sizes; }
  void SetBounds(int x, int y, int w, int h) override;
  void Minimize() override;
  void Restore() override;
  bool HasFocus() override { return FFocused && Mapped(); }
  void Present(const TSurface& form, const TRect& r) override;
  void SetTextInput(bool on) override { FTextInput = on; }
  void PlayWave(const uint8_t* wav, size_t size) override;
  void StopSound() override {}
  void ShowError(const std::string& message) override { Errors.push_back(message); }
  // The icon sizes the window was given last.
  std::vector<TIconPicture> IconSizes;
  TRect ScreenBounds() override { return Monitor; }
  void SetCaption(const std::string& caption) override { FCaption = caption; }
  void ReportKeyPresses(bool on) override {
    FReportKeys = on;
    if (!on) FKeyPresses.clear();
  }
  bool TakeKeyPress(TWindowKey& key) override {
    RunDueActions();
    if (FKeyPresses.empty()) return false;
    key = FKeyPresses.front();
    FKeyPresses.erase(FKeyPresses.begin());
    return true;
  }

  bool TextInputOn() const { return FTextInput; }
  // Advances the clock to t, running the actions that fall due on the way.
  void AdvanceTo(uint64_t t);

 private:
  uint64_t FNow;
  uint64_t FStart;
  uint64_t FSeed;
  std::set<int> FKeys;
  TPoint FCursor;
  uint64_t FInputSerial = 0;
  bool FFocused = true;
  bool FTextInput = false;
  bool FOpen = false, FMinimized = false;
  int FWinX = 0, FWinY = 0, FWinW = 0, FWinH = 0;
  TSurface FScreen;
  std::string FCaption;
  bool FReportKeys = false;
  std::vector<TWindowKey> FKeyPresses;
  std::vector<TBackendEvent> FEvents;
  size_t FEventHead = 0;
  uint64_t FActionSeq = 0;
  std::multimap<std::pair<uint64_t, uint64_t>, std::function<void()>> FActions;
  void Push(TBackendEvent e);
  void RunDueActions();
  uint64_t NextActionTime() const;
};
