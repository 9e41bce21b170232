// A replay at the seam: a backend that answers the program's questions from a recording
// and hands what the program shows and plays to another backend (the window, or the
// headless one). Where the program asks something else than the recorded run asked, or
// the game state's digest differs from the recorded one, the replay has gone another way:
// from there, as at the end of the recording, it asks the program to close and lets its
// clock run on by itself.
//
// Paced, it keeps the recorded time (faster or slower by Speed) on the real clock of the
// backend it shows on. A viewer there controls it with the window's own keys (TWindowKey):
// Space pauses, the arrows and Page Up/Down seek 5 and 30 s, Home and End go to the start
// and the last second of the part shown, + and - change the speed, 1 sets real time and
// the full stop takes one game step while paused; Escape and the close button end it, F12
// hides it (and pauses it). A seek ahead plays on unseen and unpaced to its time; a seek
// back ends this run as Rewinding: the caller plays the recording again from its start,
// unseen and unpaced, to that time (the replay is exact). Its keys and clicks never
// reach the game, and the window's caption says where it stands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/seam/forwarding_backend.h"
#include "platform/core/replay/replay_hooks.h"
#include "platform/core/replay/replay_stream.h"

// What the whole stream holds, found before the replay begins. Raises EReplayStream when
// an entry is malformed.
struct TReplayOverview {
  uint64_t EndClock = 0;        // the clock of the last entry
  uint64_t LastGameStart = 0;   // the clock of the last game's start; 0: none
  uint64_t Checksums = 0;
  std::vector<uint64_t> GameStarts;  // the clock of each game's start, in order
};
TReplayOverview OverviewOf(std::string_view stream, uint64_t startClock);

struct TReplayPace {
  double Speed = 0;          // 0: as fast as the machine goes; else recorded time / Speed
  bool Viewer = false;       // someone watches: the viewer's keys, F12 and the close button act
  bool DrawCursor = false;   // the recorded cursor is drawn over the window
  uint64_t ShowFrom = 0;     // recorded clock before which it runs unpaced and unshown
  // The part the viewer watches and seeks in, on the recorded clock (PartEnd 0: seeking
  // is off), and the game it shows: the replay ends where the game after game ShownGame
  // begins (0: it plays on to the recording's end).
  uint64_t PartStart = 0, PartEnd = 0;
  uint32_t ShownGame = 0;
  // The window's close button, in window coordinates: a viewer's click on it ends the replay.
  TRect CloseButton;
  // Changes with every game step the program takes (for the full stop's step).
  std::function<uint64_t()> GameSteps;
  // The viewer's state, carried over into the run that follows a seek back.
  bool Paused = false;
  bool Hidden = false;        // by F12
  bool WindowOpen = false;    // the output's window is open already: it is kept
  bool F12Down = false;
};

// The speeds + and - step through.
constexpr double kReplaySpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};

class TReplayBackend : public TForwardingBackend, public TReplaySession {
 public:
  // The stream is shared: every run after a seek back reads the same bytes.
  TReplayBackend(std::shared_ptr<const std::string> stream, uint64_t startClock,
                 std::shared_ptr<TBackend> output, TReplayPace pace);
  TReplayBackend(std::string stream, uint64_t startClock, std::shared_ptr<TBackend> output,
                 TReplayPace pace)
      : TReplayBackend(std::make_shared<const std::string>(std::move(stream)), startClock,
                       std::move(output), std::move(pace)) {}
  ~TReplayBackend() override;

  // Rewinding: the viewer sought back; the recording is to be played again from its
  // start, with PaceAfterRewind().
  enum TOutcome { Playing, Ended, Differs, Stopped, Rewinding };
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
  // Called after every recorded wait while the replay plays and shows, with how far the
  // recorded clock moved since the last call: the viewer's time, which stands still while
  // a seek runs unseen (a headless viewer's clock follows it).
  std::function<void(uint64_t passed)> OnClock;
  // Called with every mark of the game the replay gives (GameStart before the new game's
  // summary begins, GameEnd after the ended one's is complete).
  std::function<void(TReplayMark mark)> OnMark;
  // Called at every wait once the replay has stopped playing and the program still has
  // not closed ten minutes (on the replay's clock) after it was asked to: whoever runs the
  // program ends its event loop here.
  std::function<void()> OnCloseIgnored;
  TBackend& Output() { return *FOutput; }
  const std::shared_ptr<TBackend>& SharedOutput() const { return FOutput; }
  // The pace for the run after a seek back: the viewer's state, shown from its target.
  TReplayPace PaceAfterRewind() const;
  const TReplayPace& Pace() const { return FPace; }
  bool Paused() const { return FPace.Paused; }
  // Lets a pause go on (for a script that ends with the replay paused).
  void Resume();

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
  void SetBounds(int x, int y, int w, int h) override;
  bool HasFocus() override;
  void Present(const TSurface& form, const TRect& r) override;
  void PlayWave(const uint8_t* wav, size_t size) override;
  bool SetFullscreen(bool on) override;
  bool Fullscreen() override;
  // These keep the seam's defaults instead of going on to the output: the program's
  // pictures go through the replay's own Present (which draws the recorded cursor), the
  // caption and the window's keys are the viewer's, which the replay drives itself, and
  // a controller at the viewer's machine is none of the recorded program's business.
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override {
    return TBackend::PresentScaling(form, r, scale);
  }
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override {
    return TBackend::PresentScaled(form, parts, count, scale);
  }
  void SetCaption(const std::string& caption) override { TBackend::SetCaption(caption); }
  void ReportKeyPresses(bool on) override { TBackend::ReportKeyPresses(on); }
  bool TakeKeyPress(TWindowKey& key) override { return TBackend::TakeKeyPress(key); }
  bool GamepadAttached() override { return TBackend::GamepadAttached(); }

 private:
  std::shared_ptr<const std::string> FStreamBytes;
  TReplayStreamReader FIn;
  std::shared_ptr<TBackend> FOutput;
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
  uint64_t FShowFrom = 0;                  // a seek ahead runs unseen to here
  uint64_t FPaceClock = 0, FPaceWall = 0;  // a recorded moment and the real one it fell on
  const TSurface* FForm = nullptr;  // the program's form surface, as last presented
  TSurface FView;                   // the form with the cursor drawn over it
  TRect FMarker;                    // where the cursor is drawn in FView
  // The viewer.
  uint64_t FRewindTo = 0;      // with Rewinding
  uint64_t FShownClock = 0;    // the time the caption shows: where a seek landed, or the clock
  uint32_t FGames = 0;         // the games begun so far
  bool FStepping = false;      // the full stop: a game step to take before pausing again
  uint64_t FStepSteps = 0, FStepClock = 0;
  uint64_t FSkipFrom = 0, FSkipWall = 0, FLastLook = 0;  // a run unseen: where and when it began
  bool FLookedAtStart = false;
  std::string FBaseCaption;    // the program's caption
  std::string FCaption;        // the one shown
  // The next entry, when it answers the call c (with the argument the program passed in
  // value, where it has one); otherwise the replay has gone another way.
  bool Expect(TReplayCall c, TReplayEntry& e, uint64_t value = 0);
  void Diverge();
  void End(TOutcome outcome);
  void Waited(uint64_t deadline);
  void PaceIt();
  void PollViewer();
  void ViewerKey(TWindowKey key);
  // Where the viewer stands: the clock, or where a seek ahead goes.
  uint64_t Position() const { return FShowing ? FShownClock : std::max(FClock, FShowFrom); }
  void SeekTo(uint64_t target);
  void SetSpeed(double speed);
  void Reanchor();
  void Land();
  void TellClock();
  uint64_t FToldClock = 0;  // the recorded clock OnClock was last told of
  void LookWhileUnseen();
  void UpdateCaption();
  void ShowAll();
  void ShowPart(const TRect& r);
  void DrawMarker();
};
