// The replay backend: the recorded answers in order, the pictures and sounds passed on.
#include "platform/core/replay/replay_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// How long a replay that has ended lets its clock run on for a program that does not
// close when asked, before it says so (OnCloseIgnored).
constexpr uint64_t kRunOnLimit = 10 * 60 * 1000;
// How often a paced replay looks at the viewer's keys while it waits.
constexpr uint64_t kViewerPollMs = 15;

// The cursor marker: an arrow, 1 its outline and 2 its inside.
constexpr int kMarkerW = 8, kMarkerH = 12;
// clang-format off
constexpr const char* kMarker[kMarkerH] = {
    "1       ",
    "11      ",
    "121     ",
    "1221    ",
    "12221   ",
    "122221  ",
    "1222221 ",
    "12222221",
    "1222111 ",
    "12121   ",
    "11 121  ",
    "    11  ",
};
// clang-format on
}  // namespace

TReplayOverview OverviewOf(std::string_view stream, uint64_t startClock) {
  TReplayOverview o;
  o.EndClock = startClock;
  TReplayStreamReader in(stream);
  while (!in.AtEnd()) {
    const TReplayEntry e = in.Next();
    if (e.Call == TReplayCall::Now || e.Call == TReplayCall::Wait) o.EndClock = e.Value;
    if (e.Call == TReplayCall::Checksum) ++o.Checksums;
    if (e.Call == TReplayCall::Mark && e.Value == uint8_t(TReplayMark::GameStart)) {
      o.LastGameStart = o.EndClock;
      o.GameStarts.push_back(o.EndClock);
    }
  }
  return o;
}

TReplayBackend::TReplayBackend(std::shared_ptr<const std::string> stream, uint64_t startClock,
                               std::shared_ptr<TBackend> output, TReplayPace pace)
    : TForwardingBackend(output),
      FStreamBytes(std::move(stream)),
      FIn(*FStreamBytes),
      FOutput(std::move(output)),
      FPace(pace),
      FStart(startClock),
      FClock(startClock) {
  // The stream holds the differences from a clock of zero; its first entry sets it.
  FShowing = FPace.Speed <= 0 && FPace.ShowFrom == 0;
  FShowFrom = FPace.ShowFrom;
  FShownClock = std::max(FPace.ShowFrom, FPace.PartStart);
  FSkipFrom = startClock;
  FToldClock = startClock;
  if (FPace.Viewer) FOutput->ReportKeyPresses(true);
  SetReplaySession(this);
}

TReplayBackend::~TReplayBackend() { SetReplaySession(nullptr); }

void TReplayBackend::End(TOutcome outcome) {
  if (FOutcome != Playing) return;
  FOutcome = outcome;
  FOutcomeClock = FClock;
}

void TReplayBackend::Diverge() { End(Differs); }

bool TReplayBackend::Expect(TReplayCall c, TReplayEntry& e, uint64_t value) {
  if (FOutcome != Playing) return false;
  if (FIn.AtEnd()) {
    End(Ended);
    return false;
  }
  e = FIn.Next();  // the whole stream was read once before: no entry is malformed
  const bool same = e.Call == c && (c != TReplayCall::Key || e.Value == (value & 0xFF)) &&
                    (c != TReplayCall::SetFullscreen || e.Arg == (value != 0)) &&
                    (c != TReplayCall::Mark || e.Value == value);
  if (!same) {
    // For whoever looks into a replay that goes another way.
    if (std::getenv("MRWUZZEL_REPLAY_DEBUG"))
      std::fprintf(stderr, "replay: asked %d (%llu), recorded %d (%llu) at offset %zu\n", int(c),
                   (unsigned long long)value, int(e.Call), (unsigned long long)e.Value, FIn.Offset());
    Diverge();
  }
  return same;
}

uint64_t TReplayBackend::Now() {
  TReplayEntry e;
  if (!Expect(TReplayCall::Now, e)) return FClock;
  FClock = e.Value;
  // The recording took the game's digest right after this reading, where it noted one.
  if (!FIn.AtEnd()) {
    TReplayStreamReader ahead = FIn;
    const TReplayEntry next = ahead.Next();
    if (next.Call == TReplayCall::Checksum) {
      FIn = ahead;
      const TStateDigest digest = ReplayStateDigest();
      if (digest && digest() == uint32_t(next.Value)) {
        ++FMatched;
      } else {
        FDigestFailed = true;
        Diverge();
      }
    }
  }
  return FClock;
}

uint64_t TReplayBackend::RandomSeed() {
  TReplayEntry e;
  return Expect(TReplayCall::Seed, e) ? e.Value : 1;
}

bool TReplayBackend::KeyDown(int vk) {
  TReplayEntry e;
  return Expect(TReplayCall::Key, e, uint64_t(uint8_t(vk))) && e.Flag;
}

TPoint TReplayBackend::CursorPos() {
  TReplayEntry e;
  if (Expect(TReplayCall::Cursor, e)) FCursor = e.Point;
  return FCursor;
}

bool TReplayBackend::PollEvent(TBackendEvent& ev) {
  TReplayEntry e;
  if (!Expect(TReplayCall::Poll, e)) {
    // Ended, stopped or gone another way: the program is asked to close, once.
    if (FCloseSent) return false;
    FCloseSent = true;
    ev = TBackendEvent{};
    ev.Kind = TBackendEvent::CloseRequest;
    return true;
  }
  if (!e.Flag) return false;
  ev = e.Event;
  switch (ev.Kind) {
    case TBackendEvent::Moved:
      FWinX = ev.X;
      FWinY = ev.Y;
      break;
    // The viewer sees the window go and come back as the player did.
    case TBackendEvent::Minimized:
      if (FShowing && FPace.Viewer) FOutput->Minimize();
      break;
    case TBackendEvent::Restored:
      if (FShowing && FPace.Viewer) FOutput->Restore();
      break;
    default: break;
  }
  return true;
}

void TReplayBackend::Waited(uint64_t deadline) {
  TReplayEntry e;
  if (Expect(TReplayCall::Wait, e)) {
    FClock = e.Value;
    PaceIt();
    return;
  }
  // No longer replaying: the clock runs on by itself, straight to the deadline.
  const uint64_t step = deadline > FClock ? std::min<uint64_t>(deadline - FClock, 1000) : 0;
  FClock += std::max<uint64_t>(step, 1);
  if (FClock - FOutcomeClock > kRunOnLimit && OnCloseIgnored) OnCloseIgnored();
}

void TReplayBackend::WaitEvent(uint64_t deadline) { Waited(deadline); }
void TReplayBackend::WaitInput(uint64_t deadline, uint64_t) { Waited(deadline); }
void TReplayBackend::Sleep(uint32_t ms) { Waited(FClock + ms); }

bool TReplayBackend::TickSkippingAllowed() {
  TReplayEntry e;
  return Expect(TReplayCall::Skipping, e) && e.Flag;
}

uint64_t TReplayBackend::InputSerial() {
  TReplayEntry e;
  if (Expect(TReplayCall::Serial, e)) FSerial = e.Value;
  return FSerial;
}

bool TReplayBackend::HasFocus() {
  TReplayEntry e;
  if (Expect(TReplayCall::Focus, e)) FFocus = e.Flag;
  return FFocus;
}

bool TReplayBackend::Fullscreen() {
  TReplayEntry e;
  if (Expect(TReplayCall::Fullscreen, e)) FFullscreen = e.Flag;
  return FFullscreen;
}

bool TReplayBackend::SetFullscreen(bool on) {
  TReplayEntry e;
  if (!Expect(TReplayCall::SetFullscreen, e, on ? 1 : 0)) return false;
  if (e.Flag && FShowing && FPace.Viewer) FOutput->SetFullscreen(on);
  return e.Flag;
}

void TReplayBackend::Mark(TReplayMark mark) {
  TReplayEntry e;
  if (!Expect(TReplayCall::Mark, e, uint8_t(mark))) return;
  if (OnMark) OnMark(mark);
  // The game shown is over once the next one begins.
  if (mark == TReplayMark::GameStart && ++FGames > FPace.ShownGame && FPace.ShownGame != 0)
    End(Ended);
}

void TReplayBackend::OpenWindow(const std::string& caption, const TSurface& icon, int x, int y,
                                int w, int h) {
  FWinX = x, FWinY = y, FWinW = w, FWinH = h;
  FBaseCaption = caption;
  // After a seek back the program starts again in the window the viewer has.
  if (FPace.WindowOpen) {
    FOutput->SetBounds(x, y, w, FPace.Hidden ? 0 : h);
  } else {
    FOutput->OpenWindow(caption, icon, x, y, w, FPace.Hidden ? 0 : h);
    FPace.WindowOpen = true;
  }
  UpdateCaption();
}

void TReplayBackend::SetBounds(int x, int y, int w, int h) {
  FWinX = x, FWinY = y, FWinW = w, FWinH = h;
  if (FOutcome == Rewinding) return;  // the program closing before it starts again
  FOutput->SetBounds(x, y, w, FPace.Hidden ? 0 : h);
}

void TReplayBackend::PlayWave(const uint8_t* wav, size_t size) {
  if (FShowing) FOutput->PlayWave(wav, size);
}

// --- Showing --------------------------------------------------------------------------

void TReplayBackend::Present(const TSurface& form, const TRect& r) {
  FForm = &form;
  if (!FShowing) return;
  if (!FPace.DrawCursor) {
    FOutput->Present(form, r);
    return;
  }
  ShowPart(r);
}

void TReplayBackend::ShowAll() {
  if (!FForm || !FShowing) return;
  const TRect all{0, 0, FForm->Width, FForm->Height};
  if (FPace.DrawCursor)
    ShowPart(all);
  else
    FOutput->Present(*FForm, all);
}

void TReplayBackend::DrawMarker() {
  for (int y = 0; y < kMarkerH; ++y) {
    const int py = FMarker.Y + y;
    if (py < 0 || py >= FView.Height) continue;
    for (int x = 0; x < kMarkerW; ++x) {
      const int px = FMarker.X + x;
      const char c = kMarker[y][x];
      if (px < 0 || px >= FView.Width || c == ' ') continue;
      FView.Row(py)[px] = c == '1' ? 0x000000u : 0xFFFFFFu;
    }
  }
}

void TReplayBackend::ShowPart(const TRect& part) {
  const TSurface& form = *FForm;
  TRect r = part;
  if (FView.Width != form.Width || FView.Height != form.Height) {
    FView.SetSize(form.Width, form.Height);
    r = {0, 0, form.Width, form.Height};
  }
  // Where the marker goes now: the recorded cursor in the recorded window.
  const TRect marker{FCursor.X - FWinX, FCursor.Y - FWinY, kMarkerW, kMarkerH};
  if (marker.X != FMarker.X || marker.Y != FMarker.Y || FMarker.Empty()) {
    if (!FMarker.Empty()) r = r.Empty() ? FMarker : UnionRect(r, FMarker);
    FMarker = marker;
    r = r.Empty() ? FMarker : UnionRect(r, FMarker);
  }
  r = IntersectRect(r, {0, 0, form.Width, form.Height});
  if (r.Empty()) return;
  for (int y = r.Y; y < r.Y + r.H; ++y)
    std::copy_n(form.Row(y) + r.X, r.W, FView.Row(y) + r.X);
  DrawMarker();
  FView.MarkDirty(r);
  const TRect shown = FView.Dirty;
  FView.Clean();
  FOutput->Present(FView, shown);
}

// --- Pacing and the viewer -------------------------------------------------------------

namespace {
// How often a run unseen looks at the viewer's events, TERM among them (real time), and
// how long it runs before the caption says how far it has got.
constexpr uint64_t kUnseenLookMs = 50;
constexpr uint64_t kUnseenProgressMs = 500;
// The seeks, in recorded milliseconds.
constexpr uint64_t kShortSeek = 5000, kLongSeek = 30000, kLastPart = 1000;
// The full stop plays on until the game takes a step, or this long where it takes none
// (the menu, a banner): two ticks, the time between two steps.
constexpr uint64_t kStepLimit = 48;

// m:ss, or h:mm:ss from an hour on.
std::string ClockText(uint64_t ms) {
  const uint64_t s = ms / 1000;
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%llu:%02u:%02u", (unsigned long long)(s / 3600),
                  unsigned(s / 60 % 60), unsigned(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%u:%02u", unsigned(s / 60), unsigned(s % 60));
  return buf;
}

// "×2", "×0,25" (Windows-1252: 0xD7 the multiplication sign; a German decimal comma).
std::string SpeedText(double speed) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", speed);
  std::string s = std::string("\xD7") + buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}
}  // namespace

TReplayPace TReplayBackend::PaceAfterRewind() const {
  TReplayPace p = FPace;
  p.ShowFrom = FRewindTo;
  return p;
}

void TReplayBackend::Resume() {
  FStepping = false;
  if (!FPace.Paused) return;
  FPace.Paused = false;
  Reanchor();
}

void TReplayBackend::Reanchor() {
  FPaceClock = FClock;
  FPaceWall = FOutput->Now();
}

void TReplayBackend::SetSpeed(double speed) {
  if (FPace.Speed <= 0) return;  // unpaced: as fast as it goes, whatever is asked
  FPace.Speed = speed;
  Reanchor();
}

void TReplayBackend::SeekTo(uint64_t target) {
  target = std::max(target, FPace.PartStart);
  if (target > FClock) {
    // Ahead: unseen and unpaced from here to there.
    if (FShowing) {
      FShowing = false;
      FSkipFrom = FClock;
      FSkipWall = FOutput->Now();
      FOutput->StopSound();
    }
    FShowFrom = target;
    FShownClock = target;
  } else if (target == FClock) {
    FShownClock = target;
  } else {
    // Back: the run ends, and the next one plays from the start to there.
    FRewindTo = target;
    FShownClock = target;
    FShowing = false;
    FOutput->StopSound();
    End(Rewinding);
  }
  FStepping = false;
  UpdateCaption();
}

void TReplayBackend::ViewerKey(TWindowKey key) {
  const bool seeks = FPace.PartEnd > FPace.PartStart;
  const uint64_t at = Position();
  const uint64_t last =
      std::max(FPace.PartStart, FPace.PartEnd > kLastPart ? FPace.PartEnd - kLastPart : 0);
  auto ahead = [&](uint64_t by) {
    // Never past the last second; a seek ahead from within it stays where it is.
    if (at < last) SeekTo(std::min(last, at > UINT64_MAX - by ? UINT64_MAX : at + by));
  };
  auto back = [&](uint64_t by) { SeekTo(at > by ? at - by : 0); };
  switch (key) {
    case wkSpace:
      FPace.Paused = !FPace.Paused;
      FStepping = false;
      if (FPace.Paused)
        FOutput->StopSound();
      else
        Reanchor();
      break;
    case wkRight: if (seeks) ahead(kShortSeek); break;
    case wkPageDown: if (seeks) ahead(kLongSeek); break;
    case wkLeft: if (seeks) back(kShortSeek); break;
    case wkPageUp: if (seeks) back(kLongSeek); break;
    case wkHome: if (seeks) SeekTo(FPace.PartStart); break;
    case wkEnd: if (seeks) SeekTo(last); break;
    case wkPlus:
      for (double s : kReplaySpeeds)
        if (s > FPace.Speed) {
          SetSpeed(s);
          break;
        }
      break;
    case wkMinus:
      for (auto it = std::rbegin(kReplaySpeeds); it != std::rend(kReplaySpeeds); ++it)
        if (*it < FPace.Speed) {
          SetSpeed(*it);
          break;
        }
      break;
    case wkOne: SetSpeed(1); break;
    case wkPeriod:
      if (FPace.Paused && FShowing) {
        FPace.Paused = false;
        FStepping = true;
        FStepSteps = FPace.GameSteps ? FPace.GameSteps() : 0;
        FStepClock = FClock;
      }
      break;
  }
}

void TReplayBackend::PollViewer() {
  if (!FPace.Viewer) return;
  TBackendEvent ev;
  // After a seek back the rest stays for the run that follows.
  while (FOutcome == Playing && FOutput->PollEvent(ev)) {
    if (ev.Kind == TBackendEvent::CloseRequest) End(Stopped);
    // The game's own close button, as the player would use it.
    if (ev.Kind == TBackendEvent::MouseDown && !FPace.Hidden && !FPace.CloseButton.Empty() &&
        ev.X >= FPace.CloseButton.X && ev.X < FPace.CloseButton.X + FPace.CloseButton.W &&
        ev.Y >= FPace.CloseButton.Y && ev.Y < FPace.CloseButton.Y + FPace.CloseButton.H)
      End(Stopped);
    if (ev.Kind == TBackendEvent::Expose || ev.Kind == TBackendEvent::Restored) ShowAll();
  }
  if (FOutcome != Playing) return;
  const bool f12 = FOutput->KeyDown(VK_F12);
  if (f12 && !FPace.F12Down) {
    // The boss key hides the replay and holds it until it is pressed again.
    FPace.Hidden = !FPace.Hidden;
    FOutput->SetBounds(FWinX, FWinY, FWinW, FPace.Hidden ? 0 : FWinH);
    if (FPace.Hidden) {
      FOutput->StopSound();
    } else {
      ShowAll();
      Reanchor();
    }
  }
  FPace.F12Down = f12;
  if (FPace.Hidden) return;
  if (FOutput->HasFocus() && FOutput->KeyDown(VK_ESCAPE)) {
    End(Stopped);
    return;
  }
  TWindowKey key;
  while (FOutcome == Playing && FOutput->TakeKeyPress(key)) ViewerKey(key);
}

void TReplayBackend::UpdateCaption() {
  if (!FPace.Viewer || !FPace.WindowOpen || FOutcome == Rewinding) return;
  // "mr. Wuzzel – Wiedergabe 1:23 / 3:31 ×2 – Pause" (Windows-1252: 0x96 the dash).
  std::string c = FBaseCaption + " \x96 Wiedergabe";
  const bool unseenLong =
      !FShowing && FShowFrom > FSkipFrom && FOutput->Now() - FSkipWall >= kUnseenProgressMs;
  if (unseenLong) {
    const uint64_t done = std::min(FClock, FShowFrom) - std::min(FClock, FSkipFrom);
    const uint64_t all = FShowFrom - FSkipFrom;
    c += ": spule vor " + std::to_string(unsigned(double(done) * 100 / double(all))) + " %";
  } else if (FPace.PartEnd > FPace.PartStart) {
    const uint64_t at = std::clamp(FShownClock, FPace.PartStart, FPace.PartEnd);
    c += " " + ClockText(at - FPace.PartStart) + " / " +
         ClockText(FPace.PartEnd - FPace.PartStart);
    if (FPace.Speed > 0) c += " " + SpeedText(FPace.Speed);
    if (FPace.Paused && !FStepping) c += " \x96 Pause";
  }
  if (c == FCaption) return;
  FCaption = c;
  FOutput->SetCaption(c);
}

void TReplayBackend::LookWhileUnseen() {
  // A long run unseen still hears the viewer and the signals (which come as a close
  // request), and says how far it has got.
  if (!FPace.Viewer) return;
  const uint64_t now = FOutput->Now();
  if (FLookedAtStart && now - FLastLook < kUnseenLookMs) return;
  if (!FLookedAtStart) {
    FLookedAtStart = true;
    FSkipWall = now;
  }
  FLastLook = now;
  PollViewer();
  UpdateCaption();
}

void TReplayBackend::TellClock() {
  const uint64_t passed = FClock > FToldClock ? FClock - FToldClock : 0;
  FToldClock = std::max(FToldClock, FClock);
  if (OnClock) OnClock(passed);
}

void TReplayBackend::Land() {
  FToldClock = FClock;  // what ran unseen took the viewer no time
  FShowing = true;
  FLookedAtStart = false;
  if (!FPace.Paused) FShownClock = FClock;
  Reanchor();
  ShowAll();
  UpdateCaption();
}

void TReplayBackend::PaceIt() {
  if (!FPace.Viewer && FPace.Speed <= 0) {  // as fast as it goes, nobody watching
    TellClock();
    return;
  }
  if (!FShowing) {
    if (FClock < FShowFrom) {
      LookWhileUnseen();
      return;
    }
    Land();
  }
  TellClock();
  if (FPace.DrawCursor && FForm) ShowPart({});
  if (FStepping && ((FPace.GameSteps && FPace.GameSteps() != FStepSteps) ||
                    FClock - FStepClock >= kStepLimit)) {
    FStepping = false;
    FPace.Paused = true;
  }
  for (;;) {
    if (!FPace.Paused || FStepping) FShownClock = FClock;
    PollViewer();
    if (FOutcome != Playing || !FShowing) return;
    UpdateCaption();
    const uint64_t now = FOutput->Now();
    if (FPace.Hidden || FPace.Paused) {
      FOutput->WaitEvent(now + kViewerPollMs);
      continue;
    }
    if (FPace.Speed <= 0 || FStepping) return;
    // A clock that went back (in a file made by hand) waits for nothing; one that leaps
    // further than any clock goes waits until the viewer ends it, without overflowing.
    const uint64_t ahead = FClock > FPaceClock ? FClock - FPaceClock : 0;
    const double wait = double(ahead) / FPace.Speed;
    const uint64_t room = UINT64_MAX - FPaceWall;
    const uint64_t target = wait < double(room) ? FPaceWall + uint64_t(wait) : UINT64_MAX;
    if (now >= target) return;
    FOutput->WaitEvent(std::min(target, now + kViewerPollMs));
  }
}
