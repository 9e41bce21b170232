// The window backend of Windows: the toolkit's seam (platform/core/seam/backend.h) on the
// window system of window_system.h. The toolkit drains PollEvent, runs what is due and
// then sleeps in WaitEvent until the next timer deadline, in MsgWaitForMultipleObjectsEx.
// Keys are not events here: the game polls them; but raw input wakes the wait on every
// key and move, so the ticks that would change nothing are left out and a screen at
// rest sleeps until input comes.
#include "platform/core/seam/window_backend.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/core/seam/backend.h"
#include "platform/core/system/cp1252.h"
#include "platform/core/seam/scaled_backend.h"
#include "platform/core/seam/shown_form.h"
#include "platform/backends/win32/window_system.h"

namespace {

class TWin32Backend : public TBackend {
 public:
  TWin32Backend() { winsys::PrepareProcess(); }
  ~TWin32Backend() override {
    winsys::StopSound();
    winsys::CloseWindow();
    winsys::FinishProcess();
  }

  uint64_t Now() override { return winsys::Ticks(); }
  uint64_t RandomSeed() override { return winsys::RandomSeed(); }
  bool KeyDown(int vk) override { return winsys::KeyDown(vk); }
  TPoint CursorPos() override {
    TPoint p;
    winsys::CursorPos(p.X, p.Y);
    return p;
  }

  bool PollEvent(TBackendEvent& e) override {
    // A wait that has just timed out saw no message: the tick saves a look.
    if (FPending.empty()) {
      if (FJustWaited)
        winsys::TakeSent(FPending);
      else
        winsys::Pump(FPending);
    }
    FJustWaited = false;
    while (!FPending.empty()) {
      winsys::TEvent w = std::move(FPending.front());
      FPending.pop_front();
      // The window's pixels are lost: the next present sends all it is given.
      if (w.Kind == winsys::TEvent::Expose || w.Kind == winsys::TEvent::Restored) FShown.Forget();
      if (w.Kind == winsys::TEvent::ViewerKey) {
        NoteKey(w.X);
        continue;
      }
      if (Translate(w, e)) return true;
    }
    return false;
  }

  void WaitEvent(uint64_t deadline) override { Wait(deadline, false, 0); }
  bool TickSkippingAllowed() override { return winsys::InputEvented(); }
  uint64_t InputSerial() override { return winsys::InputSerial(); }
  void WaitInput(uint64_t deadline, uint64_t serial) override { Wait(deadline, true, serial); }

  void Sleep(uint32_t ms) override { winsys::SleepMs(ms); }

  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override {
    FCaption = Utf8FromCp1252(caption);
    const bool iconOk = icon.Width > 0 && icon.Height > 0 &&
                        icon.Pixels.size() >= size_t(icon.Width) * size_t(icon.Height);
    std::string why;
    if (!winsys::OpenWindow(FCaption, iconOk ? icon.Pixels.data() : nullptr, icon.Width,
                            icon.Height, x, y, w, h, why))
      throw std::runtime_error(why);
    FCollapsed = h <= 0;
    FHeight = h;
    FShown.Forget();
    winsys::SetTextInput(FTextInput);
  }

  void SetBounds(int x, int y, int w, int h) override {
    winsys::SetBounds(x, y, w, h);
    const bool collapsed = h <= 0;
    if (FCollapsed && !collapsed) {
      FShown.Forget();
      // Back from 0 pixels: the system asks for a repaint too, but ours must not hang on it.
      winsys::TEvent e;
      e.Kind = winsys::TEvent::Expose;
      FPending.push_back(e);
    }
    FCollapsed = collapsed;
    FHeight = h;
  }

  TRect MonitorAt(TPoint p, bool workArea) override {
    TRect r;
    if (!winsys::MonitorAt(p.X, p.Y, workArea, r.X, r.Y, r.W, r.H)) return {};
    return r;
  }
  TRect ScreenBounds() override { return MonitorAt({0, 0}, true); }

  void Minimize() override { winsys::Minimize(); }
  void Restore() override { winsys::Restore(); }
  bool HasFocus() override { return !FCollapsed && winsys::Focused(); }

  void Present(const TSurface& form, const TRect& r) override {
    if (FCollapsed || form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) return;
    int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
    int x1 = std::min(r.X + r.W, form.Width), y1 = std::min(r.Y + r.H, form.Height);
    if (x1 <= x0 || y1 <= y0) return;
    // A game step redraws the whole board, yet only the cells around the figures change:
    // only the rows that differ from what the window shows go out (under Wine each
    // pixel sent is copied several times on its way to the X server), and only blocks
    // whose stamps changed are compared at all.
    FShown.Changes(form, {x0, y0, x1 - x0, y1 - y0}, FParts);
    if (FParts.empty()) return;
    FPartList.clear();
    for (const TRect& p : FParts) FPartList.push_back({p.X, p.Y, p.W, p.H});
    winsys::PresentParts(form.Pixels.data(), form.Width, form.Height, FPartList.data(),
                         int(FPartList.size()));
  }

  void SetTextInput(bool on) override {
    FTextInput = on;
    winsys::SetTextInput(on);
  }

  void SetCaption(const std::string& caption) override {
    FCaption = Utf8FromCp1252(caption);
    winsys::SetCaption(FCaption);
  }
  void ReportKeyPresses(bool on) override {
    winsys::ReportKeys(on);
    if (!on) FKeyPresses.clear();
  }
  bool TakeKeyPress(TWindowKey& key) override {
    if (FKeyPresses.empty()) return false;
    key = FKeyPresses.front();
    FKeyPresses.pop_front();
    return true;
  }

  void PlayWave(const uint8_t* wav, size_t size) override { winsys::PlayWave(wav, size); }
  void StopSound() override { winsys::StopSound(); }

  void ShowError(const std::string& message) override {
    winsys::ShowError(Utf8FromMessage(message), FCaption.empty() ? "mr. Wuzzel" : FCaption);
  }

 private:
  std::deque<winsys::TEvent> FPending;
  std::string FCaption;
  bool FCollapsed = false, FTextInput = false;
  bool FJustWaited = false;  // the last wait timed out with no message come
  TShownForm FShown;         // what the window shows
  std::vector<TRect> FParts;
  std::vector<winsys::TPart> FPartList;
  int FHeight = 0;
  std::deque<TWindowKey> FKeyPresses;

  // Windows' virtual keys (windows.h stays out of here) as the viewer's keys.
  void NoteKey(int vk) {
    TWindowKey key;
    switch (vk) {
      case 0x20: key = wkSpace; break;
      case 0x25: key = wkLeft; break;
      case 0x27: key = wkRight; break;
      case 0x21: key = wkPageUp; break;
      case 0x22: key = wkPageDown; break;
      case 0x24: key = wkHome; break;
      case 0x23: key = wkEnd; break;
      case 0xBB:  // VK_OEM_PLUS, also '=' under it
      case 0x6B: key = wkPlus; break;  // VK_ADD
      case 0xBD:  // VK_OEM_MINUS
      case 0x6D: key = wkMinus; break;  // VK_SUBTRACT
      case '1':
      case 0x61: key = wkOne; break;  // VK_NUMPAD1
      case 0xBE:  // VK_OEM_PERIOD
      case 0x6E: key = wkPeriod; break;  // VK_DECIMAL
      default: return;
    }
    if (FKeyPresses.size() < 64) FKeyPresses.push_back(key);
  }

  void Wait(uint64_t deadline, bool onInput, uint64_t serial) {
    // A deadline is a tick or a frame that must come on time (play, the sequences, the
    // ticks right after input); without one the screen is at rest. Hidden or minimised,
    // nothing is seen, and the precise timer keeps a running game's ticks on time anyway.
    winsys::HoldTimerPeriod(deadline != UINT64_MAX && !FCollapsed && !winsys::Minimized());
    FJustWaited = false;
    winsys::TakeSent(FPending);
    while (FPending.empty()) {
      if (onInput && winsys::InputSerial() != serial) return;
      uint64_t now = Now();
      if (now >= deadline) return;
      if (!winsys::Wait(deadline == UINT64_MAX ? winsys::kForever : deadline - now)) {
        FJustWaited = Now() >= deadline;
        if (FJustWaited) return;
        continue;
      }
      winsys::Pump(FPending);
    }
  }

  static bool Translate(const winsys::TEvent& w, TBackendEvent& e) {
    e = {};
    e.X = w.X;
    e.Y = w.Y;
    e.Button = w.Button == 1 ? mbRight : w.Button == 2 ? mbMiddle : mbLeft;
    switch (w.Kind) {
      case winsys::TEvent::MouseDown: e.Kind = TBackendEvent::MouseDown; break;
      case winsys::TEvent::MouseUp: e.Kind = TBackendEvent::MouseUp; break;
      case winsys::TEvent::Typed:
        e.Kind = TBackendEvent::TextInput;
        e.Text = w.Text;
        break;
      case winsys::TEvent::Backspace: e.Kind = TBackendEvent::Backspace; break;
      case winsys::TEvent::Expose: e.Kind = TBackendEvent::Expose; break;
      case winsys::TEvent::Close: e.Kind = TBackendEvent::CloseRequest; break;
      case winsys::TEvent::Minimized: e.Kind = TBackendEvent::Minimized; break;
      case winsys::TEvent::Restored: e.Kind = TBackendEvent::Restored; break;
      case winsys::TEvent::Moved: e.Kind = TBackendEvent::Moved; break;
      case winsys::TEvent::Fullscreen: e.Kind = TBackendEvent::ToggleFullscreen; break;
      case winsys::TEvent::Wheel: e.Kind = TBackendEvent::Wheel; break;
      case winsys::TEvent::Key: e.Kind = TBackendEvent::KeyPress; break;
      case winsys::TEvent::ViewerKey: return false;  // taken before, as the viewer's keys
    }
    return true;
  }
};

}  // namespace

// The name the program's start-up asks for; on Windows it is the native backend, chosen
// at link time as the SDL one is on Linux.
// Wrapped in the scaling layer, which places the window on the screen and makes
// fullscreen; --scale works as on Linux (one window pixel is one screen pixel otherwise).
std::unique_ptr<TBackend> CreateWindowBackend(const TBackendOptions& options) {
  const bool asked = options.Scale > 0;
  auto scaled = std::make_unique<TScaledBackend>(std::make_unique<TWin32Backend>(),
                                                 asked ? options.Scale : 1, asked);
  scaled->StartFullscreen(options.Fullscreen);
  return scaled;
}
