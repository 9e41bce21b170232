// The headless backend: virtual clock, scripted input, the window as plain values.
#include "platform/backends/headless/headless.h"

#include <algorithm>
#include <stdexcept>

namespace {
// A wait that no scheduled action can ever end (a key held forever) is a test's mistake;
// stop it instead of spinning the virtual clock for ever. No run lasts a virtual week.
constexpr uint64_t kRunawayWait = 7ull * 24 * 3600 * 1000;
}  // namespace

// The start tick is kept beside the running clock because Sleep measures its limit from it.
THeadlessBackend::THeadlessBackend(uint64_t startTick, uint64_t seed)
    : FNow(startTick), FStart(startTick), FSeed(seed) {}

void THeadlessBackend::At(uint64_t t, std::function<void()> action) {
  // The key pairs the time with a running number, so actions set for the same tick run in the
  // order they were added.
  FActions.emplace(std::make_pair(t, FActionSeq++), std::move(action));
}

uint64_t THeadlessBackend::NextActionTime() const {
  return FActions.empty() ? UINT64_MAX : FActions.begin()->first.first;
}

void THeadlessBackend::RunDueActions() {
  while (!FActions.empty() && FActions.begin()->first.first <= FNow) {
    // The action leaves the map before it runs, so it may call At itself; one it adds for the
    // current tick or earlier still runs in this loop.
    auto node = FActions.extract(FActions.begin());
    node.mapped()();
  }
}

// Moves the clock in steps, stopping at each action's time so that the action sees its own tick.
// From 100 to 140 with actions at 130 and 150, the first runs at 130, the clock ends at 140 and
// the second stays queued.
void THeadlessBackend::AdvanceTo(uint64_t t) {
  RunDueActions();
  while (NextActionTime() <= t) {
    FNow = std::max(FNow, NextActionTime());
    RunDueActions();
  }
  // An action may itself have moved the clock past t; the maximum keeps time from running
  // backwards.
  FNow = std::max(FNow, t);
}

void THeadlessBackend::Push(TBackendEvent e) { FEvents.push_back(std::move(e)); }

bool THeadlessBackend::PollEvent(TBackendEvent& e) {
  RunDueActions();
  // Read events stay in the vector behind the head index; the storage is emptied only once the
  // last one has been taken.
  if (FEventHead >= FEvents.size()) {
    FEvents.clear();
    FEventHead = 0;
    return false;
  }
  e = std::move(FEvents[FEventHead++]);
  return true;
}

// Returns at the tick the event arrives, not at the deadline: at 1000 with deadline 1050, an
// action at 1020 that pushes an event ends the wait at 1020.
void THeadlessBackend::WaitEvent(uint64_t deadline) {
  RunDueActions();
  while (FEventHead >= FEvents.size() && FNow < deadline) {
    uint64_t next = std::min(deadline, NextActionTime());
    // No deadline and no action left: AdvanceTo would loop for ever on this value.
    if (next == UINT64_MAX) throw std::runtime_error("headless: wait without end");
    AdvanceTo(next);
  }
}

// Like WaitEvent, but a cursor, focus or key change that queues no event also ends the wait,
// because it moves FInputSerial away from the caller's number. An outdated number returns without
// waiting.
void THeadlessBackend::WaitInput(uint64_t deadline, uint64_t serial) {
  RunDueActions();
  while (FEventHead >= FEvents.size() && FNow < deadline && FInputSerial == serial) {
    uint64_t next = std::min(deadline, NextActionTime());
    if (next == UINT64_MAX) throw std::runtime_error("headless: wait without end");
    AdvanceTo(next);
  }
}

void THeadlessBackend::SetCursorScreen(int x, int y) {
  if (FCursor.X == x && FCursor.Y == y) return;
  FCursor = {x, y};
  ++FInputSerial;
}

void THeadlessBackend::SetFocus(bool focused) {
  if (FFocused == focused) return;
  FFocused = focused;
  ++FInputSerial;
}

void THeadlessBackend::Sleep(uint32_t ms) {
  // Even a zero sleep moves the clock, so a poll loop always gets somewhere.
  uint64_t target = FNow + (ms ? ms : 1);
  // Counted from the start of the run, not per call, so a loop of many short sleeps is stopped
  // too.
  if (target - FStart > kRunawayWait) throw std::runtime_error("headless: sleep without end");
  AdvanceTo(target);
}

void THeadlessBackend::MouseDown(TMouseButton b) {
  if (!Mapped()) return;
  TBackendEvent e;
  e.Kind = TBackendEvent::MouseDown;
  e.X = FCursor.X - FWinX;
  e.Y = FCursor.Y - FWinY;
  e.Button = b;
  // The right and bottom edges are outside: with a width of 400, X 399 is accepted and 400 is
  // dropped.
  if (e.X < 0 || e.Y < 0 || e.X >= FWinW || e.Y >= FWinH) return;
  Push(e);
}

void THeadlessBackend::MouseUp(TMouseButton b) {
  // A release reaches the window that had the press, wherever the cursor is now.
  TBackendEvent e;
  e.Kind = TBackendEvent::MouseUp;
  e.X = FCursor.X - FWinX;
  e.Y = FCursor.Y - FWinY;
  e.Button = b;
  Push(e);
}

void THeadlessBackend::Type(const std::string& utf8) {
  TBackendEvent e;
  e.Kind = TBackendEvent::TextInput;
  e.Text = utf8;
  Push(e);
}

void THeadlessBackend::PressKey(int vk) {
  // A key already held changes nothing, so there is no auto-repeat.
  if (!FKeys.insert(vk).second) return;
  ++FInputSerial;
  // Other keys, or these without focus, are recorded as held but queue no event.
  if ((vk == VK_ESCAPE || vk == VK_P) && HasFocus()) {
    TBackendEvent e;
    e.Kind = TBackendEvent::KeyPress;
    e.X = vk;
    Push(e);
  }
}

void THeadlessBackend::TurnWheel(int notches) {
  TBackendEvent e;
  e.Kind = TBackendEvent::Wheel;
  e.Y = notches;
  Push(e);
}

void THeadlessBackend::TypeBackspace() {
  TBackendEvent e;
  e.Kind = TBackendEvent::Backspace;
  Push(e);
}

void THeadlessBackend::RequestClose() {
  TBackendEvent e;
  e.Kind = TBackendEvent::CloseRequest;
  Push(e);
}

void THeadlessBackend::RestoreFromTaskbar() {
  if (!FMinimized) return;
  FMinimized = false;
  TBackendEvent e;
  // Restored is queued ahead of the repaint request; the program's own Restore queues only the
  // latter.
  e.Kind = TBackendEvent::Restored;
  Push(e);
  e.Kind = TBackendEvent::Expose;
  Push(e);
}

void THeadlessBackend::MoveFromOutside(int x, int y) {
  FWinX = x;
  FWinY = y;
  TBackendEvent e;
  e.Kind = TBackendEvent::Moved;
  e.X = x;
  e.Y = y;
  Push(e);
}

void THeadlessBackend::PressFullscreenKey() {
  TBackendEvent e;
  e.Kind = TBackendEvent::ToggleFullscreen;
  Push(e);
}

void THeadlessBackend::OpenWindow(const std::string& caption, const TSurface&, int x, int y, int w,
                                  int h) {
  FOpen = true;
  FCaption = caption;
  FWinX = x;
  FWinY = y;
  FWinW = w;
  FWinH = h;
  if (w > 0 && h > 0) FScreen.SetSize(w, h);
  TBackendEvent e;
  e.Kind = TBackendEvent::Expose;
  Push(e);
}

void THeadlessBackend::SetBounds(int x, int y, int w, int h) {
  bool wasCollapsed = FWinH == 0;
  FWinX = x;
  FWinY = y;
  FWinW = w;
  FWinH = h;
  // A collapsed window keeps its old screen surface.
  if (w > 0 && h > 0 && (w != FScreen.Width || h != FScreen.Height)) FScreen.Resize(w, h);
  if (wasCollapsed && h > 0) {
    TBackendEvent e;
    e.Kind = TBackendEvent::Expose;
    Push(e);
  }
}

void THeadlessBackend::Minimize() { FMinimized = true; }

void THeadlessBackend::Restore() {
  if (!FMinimized) return;
  FMinimized = false;
  TBackendEvent e;
  e.Kind = TBackendEvent::Expose;
  Push(e);
}

void THeadlessBackend::Present(const TSurface& form, const TRect& r) {
  if (!Mapped()) return;
  if (FScreen.Width != FWinW || FScreen.Height != FWinH) FScreen.Resize(FWinW, FWinH);
  TRect c = IntersectRect(
      r, {0, 0, std::min(form.Width, FScreen.Width), std::min(form.Height, FScreen.Height)});
  for (int y = c.Y; y < c.Y + c.H; ++y)
    std::copy(form.Row(y) + c.X, form.Row(y) + c.X + c.W, FScreen.Row(y) + c.X);
  ++Presents;
  // The hook gets the rectangle as requested, not the clipped one, after the screen has been
  // updated.
  if (OnPresent) OnPresent(form, r);
}

void THeadlessBackend::PlayWave(const uint8_t* wav, size_t size) {
  SoundRequests.push_back({FNow, wav, size});
}
