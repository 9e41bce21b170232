// The replay backend: the recorded answers in order, the pictures and sounds passed on.
#include "platform/core/replay_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/toolkit.h"

namespace {
// How long a replay that has ended lets its clock run on for a program that does not
// close when asked, before it ends the event loop itself.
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
    if (e.Call == TReplayCall::Mark && e.Value == uint8_t(TReplayMark::GameStart))
      o.LastGameStart = o.EndClock;
  }
  return o;
}

TReplayBackend::TReplayBackend(std::string stream, uint64_t startClock,
                               std::unique_ptr<TBackend> output, TReplayPace pace)
    : FStreamBytes(std::move(stream)),
      FIn(FStreamBytes),
      FOutput(std::move(output)),
      FPace(pace),
      FStart(startClock),
      FClock(startClock) {
  // The stream holds the differences from a clock of zero; its first entry sets it.
  FShowing = FPace.Speed <= 0 && FPace.ShowFrom == 0;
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
    if (OnClock) OnClock(FClock);
    Pace();
    return;
  }
  // No longer replaying: the clock runs on by itself, straight to the deadline.
  const uint64_t step = deadline > FClock ? std::min<uint64_t>(deadline - FClock, 1000) : 0;
  FClock += std::max<uint64_t>(step, 1);
  if (FClock - FOutcomeClock > kRunOnLimit) Application.Terminate();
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
  Expect(TReplayCall::Mark, e, uint8_t(mark));
}

void TReplayBackend::OpenWindow(const std::string& caption, const TSurface& icon, int x, int y,
                                int w, int h) {
  FWinX = x, FWinY = y, FWinW = w, FWinH = h;
  FOutput->OpenWindow(caption, icon, x, y, w, h);
}

void TReplayBackend::SetBounds(int x, int y, int w, int h) {
  FWinX = x, FWinY = y, FWinW = w, FWinH = h;
  FOutput->SetBounds(x, y, w, FHidden ? 0 : h);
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

// --- Pacing ---------------------------------------------------------------------------

void TReplayBackend::PollViewer() {
  if (!FPace.Viewer) return;
  TBackendEvent ev;
  while (FOutput->PollEvent(ev)) {
    if (ev.Kind == TBackendEvent::CloseRequest) End(Stopped);
    if (ev.Kind == TBackendEvent::Expose || ev.Kind == TBackendEvent::Restored) ShowAll();
  }
  const bool f12 = FOutput->KeyDown(VK_F12);
  if (f12 && !FF12Down) {
    // The boss key hides the replay and holds it until it is pressed again.
    FHidden = !FHidden;
    FOutput->SetBounds(FWinX, FWinY, FWinW, FHidden ? 0 : FWinH);
    if (!FHidden) ShowAll();
  }
  FF12Down = f12;
  if (!FHidden && FOutput->HasFocus() && FOutput->KeyDown(VK_ESCAPE)) End(Stopped);
}

void TReplayBackend::Pace() {
  if (FPace.Speed <= 0) return;
  if (!FShowing) {
    if (FClock < FPace.ShowFrom) return;  // running ahead to the part to be shown
    FShowing = true;
    FPaceClock = FClock;
    FPaceWall = FOutput->Now();
    ShowAll();
  }
  if (FPace.DrawCursor && FForm) ShowPart({});
  for (;;) {
    PollViewer();
    if (FOutcome == Stopped) return;
    const uint64_t now = FOutput->Now();
    if (FHidden) {
      // The time hidden does not count.
      FOutput->WaitEvent(now + kViewerPollMs);
      FPaceWall += FOutput->Now() - now;
      continue;
    }
    // A clock that went back (in a file made by hand) waits for nothing.
    const uint64_t ahead = FClock > FPaceClock ? FClock - FPaceClock : 0;
    const uint64_t target = FPaceWall + uint64_t(double(ahead) / FPace.Speed);
    if (now >= target) return;
    FOutput->WaitEvent(std::min(target, now + kViewerPollMs));
  }
}
