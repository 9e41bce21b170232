// A replay at the seam: a backend that answers the program's questions from a recording
// and hands what the program shows and plays to another backend (the window, or the
// headless one). Where the program asks something else than the recorded run asked, or
// the game state's digest differs from the recorded one, the replay has gone another way:
// from there, as at the end of the recording, it asks the program to close and lets its
// clock run on by itself.
//
// Paced, it keeps the recorded time (faster or slower by Speed) on the real clock of the
// backend it shows on; a viewer there can end it (Escape, the close button) or hide it
// with the boss key (F12, which also pauses it). Its keys and clicks never reach the game.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/replay_hooks.h"
#include "platform/core/replay_stream.h"

// What the whole stream holds, found before the replay begins. Raises EReplayStream when
// an entry is malformed.
struct TReplayOverview {
  uint64_t EndClock = 0;        // the clock of the last entry
  uint64_t LastGameStart = 0;   // the clock of the last game's start; 0: none
  uint64_t Checksums = 0;
};
TReplayOverview OverviewOf(std::string_view stream, uint64_t startClock);

struct TReplayPace {
  double Speed = 0;          // 0: as fast as the machine goes; else recorded time / Speed
  bool Viewer = false;       // someone watches: Escape, F12 and the close button act
  bool DrawCursor = false;   // the recorded cursor is drawn over the window
  uint64_t ShowFrom = 0;     // recorded clock before which it runs unpaced and unshown
};

class TReplayBackend : public TBackend, public TReplaySession {
 public:
  TReplayBackend(std::string stream, uint64_t startClock, std::unique_ptr<TBackend> output,
                 TReplayPace pace);
  ~TReplayBackend() override;

  enum TOutcome { Playing, Ended, Differs, Stopped };
  TOutcome Outcome() const { return FOutcome; }
  // The recorded clock where the replay went another way (Differs), ended or was stopped.
  uint64_t OutcomeClock() const { return FOutcomeClock; }
  // The first digest of the game state already differed: not this program's recording.
  bool FirstChecksumFailed() const { return FOutcome == Differs && FMatched == 0 && FDigestFailed; }
  uint64_t ChecksumsMatched() const { return FMatched; }
  // Every recorded answer has been given.
  bool AtEnd() const { return FIn.AtEnd(); }
  uint64_t StartClock() const { return FStart; }
  // The clock as the replay has it (recorded, then running on by itself).
  uint64_t Clock() const override { return FClock; }
  // Called with the recorded clock after every recorded wait, while the replay plays.
  std::function<void(uint64_t clock)> OnClock;
  TBackend& Output() { return *FOutput; }

  // TReplaySession
  void Mark(TReplayMark mark) override;

  // TBackend
  uint64_t Now() override;
  uint64_t RandomSeed() override;
  bool KeyDown(int vk) override;
  TPoint CursorPos() override;
  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override;
  bool TickSkippingAllowed() override;
  uint64_t InputSerial() override;
  void WaitInput(uint64_t deadline, uint64_t serial) override;
  void Sleep(uint32_t ms) override;
  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override;
  void SetIconSizes(const std::vector<TIconPicture>& sizes) override {
    FOutput->SetIconSizes(sizes);
  }
  void SetBounds(int x, int y, int w, int h) override;
  void Minimize() override { FOutput->Minimize(); }
  void Restore() override { FOutput->Restore(); }
  bool HasFocus() override;
  void Present(const TSurface& form, const TRect& r) override;
  void SetTextInput(bool on) override { FOutput->SetTextInput(on); }
  void PlayWave(const uint8_t* wav, size_t size) override;
  void StopSound() override { FOutput->StopSound(); }
  void ShowError(const std::string& message) override { FOutput->ShowError(message); }
  TRect ScreenBounds() override { return FOutput->ScreenBounds(); }
  TRect MonitorAt(TPoint p, bool workArea) override { return FOutput->MonitorAt(p, workArea); }
  bool SetFullscreen(bool on) override;
  bool Fullscreen() override;
  int DesktopScale() override { return FOutput->DesktopScale(); }

 private:
  std::string FStreamBytes;
  TReplayStreamReader FIn;
  std::unique_ptr<TBackend> FOutput;
  TReplayPace FPace;
  TOutcome FOutcome = Playing;
  uint64_t FStart;
  uint64_t FClock;
  uint64_t FOutcomeClock = 0;
  uint64_t FMatched = 0;
  bool FDigestFailed = false;
  // The last answers, which stand once the replay no longer plays.
  TPoint FCursor;
  bool FFocus = true, FFullscreen = false;
  uint64_t FSerial = 0;
  bool FCloseSent = false;
  // The window as the recorded program had it, for the cursor's place in it.
  int FWinX = 0, FWinY = 0, FWinW = 0, FWinH = 0;
  // Showing and pacing.
  bool FShowing = false;
  uint64_t FPaceClock = 0, FPaceWall = 0;  // a recorded moment and the real one it fell on
  bool FHidden = false;                    // hidden by the viewer's F12 (and paused)
  bool FF12Down = false;
  const TSurface* FForm = nullptr;  // the program's form surface, as last presented
  TSurface FView;                   // the form with the cursor drawn over it
  TRect FMarker;                    // where the cursor is drawn in FView
  // The next entry, when it answers the call c (with the argument the program passed in
  // value, where it has one); otherwise the replay has gone another way.
  bool Expect(TReplayCall c, TReplayEntry& e, uint64_t value = 0);
  void Diverge();
  void End(TOutcome outcome);
  void Waited(uint64_t deadline);
  void Pace();
  void PollViewer();
  void ShowAll();
  void ShowPart(const TRect& r);
  void DrawMarker();
};
