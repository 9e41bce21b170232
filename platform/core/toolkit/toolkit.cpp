// The toolkit on top of a backend: event dispatch, timers, the form and its parts.
#include "platform/core/toolkit/toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/core/seam/backend.h"
#include "platform/core/system/cp1252.h"
#include "platform/core/system/messages.h"
#include "platform/core/draw/picture_decode.h"

// Runs the program on one thread around this global object: ProcessMessages dispatches the
// backend's queued events, repaints the form if that is due, fires the timers and presents the
// changed part of the form's surface. Run and RunUntil alternate that pass with Wait, which sleeps
// until a timer or an event needs attention. Drawing lands in the form's surface and shows once a
// pass presents it. Initialize must come before anything that reaches Backend(), the clock, key
// and cursor functions included. Event handlers called by the pump run under Guard, so an
// exception is reported and the loop goes on.
TApplication Application;

// --- Keys, clock, cursor, random numbers -------------------------------------------------

int16_t GetAsyncKeyState(int vk) {
  return Application.Backend().KeyDown(vk) ? int16_t(0x8001) : int16_t(0);
}

uint32_t GetTickCount() { return uint32_t(Application.Backend().Now()); }

void Sleep(uint32_t ms) { Application.Backend().Sleep(ms); }

TPoint GetCursorPos() { return Application.Backend().CursorPos(); }

void sndPlaySoundA(const uint8_t* wav, size_t size) { Application.Backend().PlayWave(wav, size); }

namespace {
// PCG32: small, fast, and the same sequence on every machine for a given seed.
uint64_t RandomState = 0x853C49E6748FEA9BULL;
// The increment has to be odd, or the generator would not pass through all 2^64 states before
// repeating.
constexpr uint64_t kRandomInc = 0xDA3E39CB94B95BDBULL;

uint32_t NextRandom() {
  uint64_t old = RandomState;
  RandomState = old * 6364136223846793005ULL + kRandomInc;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  // Rotates right by rot. The mask matters for rot 0, where a shift by 32 would be undefined; it
  // becomes a shift by 0 and the value comes out unchanged.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}
}  // namespace

// Steps once from zero, adds the seed and steps again, so that the seed is already mixed into the
// state before the first number is drawn.
void RandSeed(uint64_t seed) {
  RandomState = 0;
  NextRandom();
  RandomState += seed;
  NextRandom();
}

void Randomize() { RandSeed(Application.Backend().RandomSeed()); }

int Random(int n) {
  if (n <= 0) return 0;
  // Lemire's multiply-shift with rejection: exactly uniform.
  uint32_t range = uint32_t(n);
  // The high half of the product is the candidate, already in 0..n-1; the low half decides whether
  // it has to be rejected.
  uint64_t m = uint64_t(NextRandom()) * range;
  uint32_t low = uint32_t(m);
  if (low < range) {
    // This is 2^32 mod range, 4 for a range of 6: a low half of 0 to 3 is drawn again, which
    // leaves the same number of draws for each result. The division is reached only when low is
    // below range.
    uint32_t threshold = uint32_t(-range) % range;
    while (low < threshold) {
      m = uint64_t(NextRandom()) * range;
      low = uint32_t(m);
    }
  }
  return int(m >> 32);
}

// --- Pictures ------------------------------------------------------------------------

void TImage::DecodePicture() {
  if (PictureData.empty()) throw std::runtime_error(TrFormat("picture {1} holds no data", {Name}));
  std::string why;
  if (!DecodePictureData(PictureData, Bitmap, why))
    throw std::runtime_error(TrFormat("picture {1} cannot be decoded: {2}", {Name, why}));
  Bitmap.Clean();
}

void TImage::Repaint() {
  TForm* form = Application.MainForm();
  if (!form || !Visible) return;
  TCanvas src(&Bitmap);
  // The smaller of control and bitmap is copied, without scaling. The copy goes into the form's
  // surface and reaches the window with the next present.
  int w = std::min(Width, Bitmap.Width), h = std::min(Height, Bitmap.Height);
  BitBlt(form->Canvas(), Left, Top, w, h, &src, 0, 0, SRCCOPY);
}

// --- The edit field --------------------------------------------------------------------

void TEdit::SetEnabled(bool on) {
  FEnabled = on;
  if (!on && Owner && Owner->ActiveEdit == this) {
    // A disabled control cannot keep the focus: it goes back to the form.
    Owner->ActiveEdit = nullptr;
    Application.Backend().SetTextInput(false);
  }
}

void TEdit::SetFocus() {
  if (!FEnabled || !Owner) return;
  Owner->ActiveEdit = this;
  Application.Backend().SetTextInput(true);
}

bool TEdit::Focused() const { return Owner && Owner->ActiveEdit == this; }

void TEdit::SetText(std::string_view text) {
  // Setting the same text again does not run OnChange, so a handler that writes back an unchanged
  // text ends there instead of recursing. Neither MaxLength nor the enabled state is checked on
  // this path.
  if (text == FText) return;
  FText = std::string(text);
  if (OnChange) OnChange();
}

void TEdit::TypeChar(char c) {
  if (!FEnabled || !Focused()) return;
  // Without the cast, a signed char would make letters from 0x80 up negative, and they would be
  // dropped along with the control characters.
  if (uint8_t(c) < 0x20) return;
  if (MaxLength > 0 && int(FText.size()) >= MaxLength) return;
  FText.push_back(c);
  if (OnChange) OnChange();
}

void TEdit::Backspace() {
  if (!FEnabled || !Focused() || FText.empty()) return;
  // The text is Windows-1252, one byte per character, so removing a byte removes a whole
  // character.
  FText.pop_back();
  if (OnChange) OnChange();
}

// --- The form --------------------------------------------------------------------------

TForm::TForm(std::string name) : TComponent(std::move(name)) {}
TForm::~TForm() = default;

bool TForm::AddIconSize(std::span<const uint8_t> data, std::string& why) {
  TIconPicture p;
  if (!DecodeIconData(data, p, why)) return false;
  IconSizes.push_back(std::move(p));
  return true;
}

void TForm::ApplyBounds() {
  // A collapsed form (height 0) keeps its old surface, since an empty size is not passed to
  // Resize; the window is still told the new bounds.
  if (FWidth > 0 && FHeight > 0 && (FWidth != FSurface.Width || FHeight != FSurface.Height)) {
    FSurface.Resize(FWidth, FHeight);
    PaintPending = true;
  }
  if (WindowOpen) Application.Backend().SetBounds(FLeft, FTop, FWidth, FHeight);
}

bool TForm::PlaceFixed() const {
  // A fullscreen window has no place of its own: the form keeps the one to go back to.
  return WindowOpen && Application.Backend().Fullscreen();
}

void TForm::SetLeft(int v) {
  if (v == FLeft || PlaceFixed()) return;
  FLeft = v;
  ApplyBounds();
}
void TForm::SetTop(int v) {
  if (v == FTop || PlaceFixed()) return;
  FTop = v;
  ApplyBounds();
}
void TForm::SetWidth(int v) {
  if (v == FWidth) return;
  FWidth = v;
  ApplyBounds();
}
void TForm::SetHeight(int v) {
  if (v == FHeight) return;
  int old = FHeight;
  FHeight = v;
  ApplyBounds();
  // Going from 300 to 0 and back to 300 finds the surface still 300 high, so ApplyBounds sees no
  // change of size and requests no repaint itself.
  if (old == 0 && v > 0) PaintPending = true;  // shown again after a collapse
}
void TForm::SetBounds(int left, int top, int width, int height) {
  if (!PlaceFixed()) {
    FLeft = left;
    FTop = top;
  }
  FWidth = width;
  FHeight = height;
  ApplyBounds();
}

void TForm::SetWindowState(TWindowState s) {
  if (s == FState) return;
  FState = s;
  // Before the window opens the state is just recorded; AdoptMainForm applies it once there is a
  // window.
  if (!WindowOpen) return;
  if (s == wsMinimized) {
    Application.Backend().Minimize();
  } else {
    Application.Backend().Restore();
    PaintPending = true;
  }
}

bool TForm::Focused() const { return ActiveEdit == nullptr && Application.Backend().HasFocus(); }

void TForm::Close() {
  // Guarded, so the program still terminates when OnClose throws. Terminate only sets a flag: the
  // form lives on until the loop has returned and Shutdown frees it.
  Application.Guard([&] {
    if (OnClose) OnClose();
  });
  Application.Terminate();
}

TImage* TForm::AddImage(std::string name) {
  auto* p = new TImage(std::move(name));
  FComponents.emplace_back(p);
  return p;
}
TEdit* TForm::AddEdit(std::string name) {
  auto* p = new TEdit(std::move(name));
  p->Owner = this;
  FComponents.emplace_back(p);
  return p;
}
// The form owns the timer and the pointer returned is only borrowed. AdoptMainForm collects the
// timers before it runs OnCreate; one added later is not in that list and does not fire.
TTimer* TForm::AddTimer(std::string name) {
  auto* p = new TTimer(std::move(name));
  FComponents.emplace_back(p);
  return p;
}

TComponent* TForm::FindComponent(std::string_view name) const {
  for (const auto& c : FComponents)
    if (c->Name == name) return c.get();
  return nullptr;
}

void TForm::Paint() {
  // Cleared before OnPaint runs, so that a repaint requested during painting stays pending for the
  // next pass.
  PaintPending = false;
  TCanvas* dc = Canvas();
  BitBlt(dc, 0, 0, FSurface.Width, FSurface.Height, dc, 0, 0, BLACKNESS);
  Application.Guard([&] {
    if (OnPaint) OnPaint();
  });
  // Painted in the order of creation, so a later picture covers an earlier one; ImageAt searches
  // in reverse to match.
  for (const auto& c : FComponents)
    if (auto* img = dynamic_cast<TImage*>(c.get()))
      if (img->Visible && img->Left < FWidth && img->Top < FHeight) img->Repaint();
}

// --- The application -------------------------------------------------------------------

bool TickSkippingWanted() {
  const char* skipping = std::getenv("MRWUZZEL_TICK_SKIPPING");
  return !(skipping && std::strcmp(skipping, "0") == 0);
}

void TApplication::Initialize(std::unique_ptr<TBackend> backend) {
  FBackend = std::move(backend);
  FTerminated = false;
  FMouseCapture = 0;
  FTickSkipping = TickSkippingWanted();
  FSkippedTicks = 0;
}

void TApplication::Shutdown() {
  // The list holds bare pointers to timers the form owns, so it is emptied before the form goes.
  // The backend goes last.
  FTimers.clear();
  FMainForm.reset();
  FBackend.reset();
  FTerminated = false;
}

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form) {
  FMainForm = std::move(form);
  TForm* f = FMainForm.get();
  uint64_t now = FBackend->Now();
  FTimers.clear();
  for (const auto& c : f->Components())
    if (auto* t = dynamic_cast<TTimer*>(c.get())) {
      t->NextDue = now + t->Interval;
      FTimers.push_back(t);
    }
  // Runs before the window opens: the caption, icon and bounds it sets are what OpenWindow
  // receives, and the setters leave the backend's window alone until WindowOpen is true. If it
  // throws, the error is shown and the window opens all the same.
  Guard([&] {
    if (f->OnCreate) f->OnCreate();
  });
  FBackend->OpenWindow(f->Caption, f->Icon, f->Left(), f->Top(), f->Width(), f->Height());
  if (!f->IconSizes.empty()) FBackend->SetIconSizes(f->IconSizes);
  f->WindowOpen = true;
  if (f->WindowState() == wsMinimized) FBackend->Minimize();
  f->PaintPending = true;
}

void TApplication::ShowError(const std::string& message) {
  std::fprintf(stderr, "mrwuzzel: %s\n", message.c_str());
  if (FBackend) FBackend->ShowError(message);
}

void TApplication::ShowException(const std::exception& e) {
  // A failed allocation says nothing a player understands by itself.
  ShowError(dynamic_cast<const std::bad_alloc*>(&e) ? Tr("out of memory") : e.what());
}

bool TApplication::Guard(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowError(Tr("unknown error"));
  }
  return false;
}

namespace {
TImage* ImageAt(TForm* form, int x, int y) {
  if (x < 0 || y < 0 || x >= form->Width() || y >= form->Height()) return nullptr;
  const auto& parts = form->Components();
  // Backwards, so that the topmost of overlapping pictures gets the click. Left and top edges
  // belong to a picture, right and bottom ones do not: with Left 10 and Width 5, x from 10 to 14
  // hits.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    auto* img = dynamic_cast<TImage*>(it->get());
    if (img && img->Visible && x >= img->Left && x < img->Left + img->Width && y >= img->Top &&
        y < img->Top + img->Height)
      return img;
  }
  return nullptr;
}
}  // namespace

bool TApplication::DispatchPending() {
  TForm* form = FMainForm.get();
  TBackendEvent e;
  bool any = false;
  while (form && FBackend->PollEvent(e)) {
    // Done once per call, before the first event is handled: the state each timer had settled on
    // may no longer hold, so its next tick has to run.
    if (!any)
      for (TTimer* t : FTimers) t->Settled = false;  // what the event did, a tick must see
    any = true;
    switch (e.Kind) {
      case TBackendEvent::MouseDown: {
        TImage* img = ImageAt(form, e.X, e.Y);
        FMouseCapture = 0;
        if (!img) break;
        const auto& parts = form->Components();
        // Stored as index plus one, which leaves 0 to mean that no picture holds the press.
        for (size_t i = 0; i < parts.size(); ++i)
          if (parts[i].get() == img) FMouseCapture = int(i) + 1;
        if (img->OnMouseDown)
          Guard([&] { img->OnMouseDown(e.Button, 0, e.X - img->Left, e.Y - img->Top); });
        break;
      }
      case TBackendEvent::MouseUp: {
        TImage* img = nullptr;
        const auto& parts = form->Components();
        // The pressed picture gets the release even when the mouse has left it, so the coordinates
        // passed on can be negative or beyond its size.
        if (FMouseCapture > 0 && size_t(FMouseCapture) <= parts.size())
          img = dynamic_cast<TImage*>(parts[size_t(FMouseCapture) - 1].get());
        if (!img) img = ImageAt(form, e.X, e.Y);
        FMouseCapture = 0;
        if (img && img->OnMouseUp)
          Guard([&] { img->OnMouseUp(e.Button, 0, e.X - img->Left, e.Y - img->Top); });
        break;
      }
      case TBackendEvent::TextInput:
        if (TEdit* edit = form->ActiveEdit) {
          for (size_t i = 0; i < e.Text.size();) {
            int b = Cp1252FromUnicode(NextUtf8(e.Text, i));
            // A character without a Windows-1252 code comes back negative and is skipped. TypeChar
            // checks the focus anew for each character, so typing stops if OnChange moves it away.
            if (b >= 0) Guard([&] { edit->TypeChar(char(b)); });
          }
        }
        break;
      case TBackendEvent::Backspace:
        if (TEdit* edit = form->ActiveEdit) Guard([&] { edit->Backspace(); });
        break;
      case TBackendEvent::Expose: form->PaintPending = true; break;
      case TBackendEvent::CloseRequest: form->Close(); break;
      case TBackendEvent::Minimized: form->WindowStateChangedByUser(wsMinimized); break;
      case TBackendEvent::Restored:
        form->WindowStateChangedByUser(wsNormal);
        form->PaintPending = true;
        break;
      case TBackendEvent::Moved: form->WindowMovedByUser(e.X, e.Y); break;
      case TBackendEvent::ToggleFullscreen:
        if (FBackend->SetFullscreen(!FBackend->Fullscreen())) form->PaintPending = true;
        break;
      case TBackendEvent::Wheel:
        if (form->OnMouseWheel && e.Y != 0) Guard([&] { form->OnMouseWheel(e.Y); });
        break;
      case TBackendEvent::KeyPress: {
        const bool letter = e.X >= 'A' && e.X <= 'Z';
        if (form->OnKeyDown && !(letter && form->ActiveEdit)) Guard([&] { form->OnKeyDown(e.X); });
        break;
      }
      case TBackendEvent::None: break;
    }
  }
  if (form && form->PaintPending) form->Paint();
  return any;
}

// Settled says that the last tick changed nothing; asking QuietState again catches a change made
// since then by other code, such as another timer's handler. The caller compares the input serial.
bool TApplication::Quiet(TTimer* t) {
  if (!FTickSkipping || !t->Settled || !t->QuietState || !FBackend->TickSkippingAllowed())
    return false;
  TTickState now{};
  return t->QuietState(now) && now == t->SettledState;
}

void TApplication::FireDueTimers() {
  for (TTimer* t : FTimers) {
    if (!t->Enabled || !t->OnTimer) continue;
    uint64_t now = FBackend->Now();
    if (now < t->NextDue) continue;
    const uint64_t interval = std::max<uint32_t>(t->Interval, 1);
    // Read before the tick runs: input that arrives during the handler then leaves a different
    // serial, and the next tick is not skipped.
    const uint64_t serial = FBackend->InputSerial();
    if (serial == t->SettledSerial && Quiet(t)) {
      // The same state and the same input as a tick that changed nothing: this one
      // would not either. Left out, with every other one due by now.
      uint64_t n = (now - t->NextDue) / interval + 1;
      // With NextDue 100, an interval of 20 and now 145, n is 45 / 20 + 1 = 3: the ticks at 100,
      // 120 and 140 are left out and the next is due at 160.
      t->NextDue += n * interval;
      FSkippedTicks += n;
      continue;
    }
    TTickState before{};
    const bool quietBefore = t->QuietState && t->QuietState(before);
    // One late tick, never a backlog: the next one is due an interval from now.
    t->NextDue += t->Interval;
    // NextDue moves on before the handler runs, so a handler that pumps messages does not set off
    // the same tick again. Due at 100 with an interval of 20, a tick running at 105 is followed by
    // 120, one running at 145 by 165.
    if (t->NextDue <= now) t->NextDue = now + t->Interval;
    Guard(t->OnTimer);
    TTickState after{};
    // quietBefore is false without a QuietState, which keeps the empty function from being called
    // here.
    t->Settled = quietBefore && t->QuietState(after) && after == before;
    t->SettledState = after;
    t->SettledSerial = serial;
  }
}

uint64_t TApplication::NextTimerDue() {
  uint64_t due = UINT64_MAX;
  const uint64_t serial = FBackend->InputSerial();
  for (TTimer* t : FTimers) {
    t->Asleep = false;
    if (!t->Enabled || !t->OnTimer) continue;
    if (serial == t->SettledSerial && Quiet(t)) {
      // A sleeping timer adds no wake-up time. If no other timer is waiting either, the result
      // stays UINT64_MAX and only the caller's limit applies.
      t->Asleep = true;
      continue;
    }
    due = std::min(due, t->NextDue);
  }
  return due;
}

void TApplication::Wait(uint64_t until) {
  uint64_t due = std::min(until, NextTimerDue());
  bool asleep = false;
  for (TTimer* t : FTimers) asleep = asleep || t->Asleep;
  if (!asleep) {
    FBackend->WaitEvent(due);
    return;
  }
  FBackend->WaitInput(due, FBackend->InputSerial());
  // Every tick due before now fell while nothing happened: they were left out. The next
  // one is the first on the grid at or after the moment the input or event came.
  uint64_t now = FBackend->Now();
  for (TTimer* t : FTimers) {
    if (!t->Asleep) continue;
    t->Asleep = false;
    if (t->NextDue >= now) continue;
    const uint64_t interval = std::max<uint32_t>(t->Interval, 1);
    // Rounds up, unlike the count in FireDueTimers, because a tick due exactly now must still run.
    // With NextDue 100 and interval 20, now 145 gives 3 and 160, while now 140 gives 2 and 140.
    uint64_t n = (now - t->NextDue + interval - 1) / interval;
    t->NextDue += n * interval;
    FSkippedTicks += n;
  }
}

namespace {
void PresentDirty(TBackend& backend, TForm* form) {
  if (!form) return;
  TSurface& s = form->Surface();
  if (s.Dirty.Empty()) return;
  TRect r = s.Dirty;
  s.Clean();
  if (form->WindowOpen) backend.Present(s, r);
}
}  // namespace

void TApplication::ProcessMessages() {
  if (!FBackend) return;
  DispatchPending();
  FireDueTimers();
  PresentDirty(*FBackend, FMainForm.get());
}

void TApplication::ProcessMessagesWait(uint32_t deadline) {
  if (!FBackend) return;
  // Shows what the caller has drawn so far before sleeping; otherwise it would stay unseen until
  // the wait ends.
  PresentDirty(*FBackend, FMainForm.get());
  uint64_t now = FBackend->Now();
  // The signed difference survives the wrap of the 32-bit clock: a deadline of 0x10 at clock
  // 0xFFFFFFF0 is 32 ms ahead. A deadline already past gives zero or less, and until becomes now.
  int32_t ahead = int32_t(deadline - uint32_t(now));
  uint64_t until = ahead > 0 ? now + uint64_t(ahead) : now;
  Wait(until);
  ProcessMessages();
}

void TApplication::Run() {
  while (FBackend && !FTerminated) {
    ProcessMessages();
    // The pass may have closed the form; without this check the loop would go to sleep once more
    // before ending.
    if (FTerminated) break;
    Wait(UINT64_MAX);
  }
}

void TApplication::RunUntil(uint64_t t) {
  while (FBackend && !FTerminated && FBackend->Now() < t) {
    ProcessMessages();
    if (FTerminated) break;
    Wait(t);
  }
  // The loop ends as soon as the clock reaches t, so this last pass handles the events and ticks
  // due at t itself.
  if (FBackend && !FTerminated) ProcessMessages();
}
