// The window backend of the browser: the toolkit's seam (platform/core/seam/backend.h) on a
// page's canvas. The page's own side (browser_window.lib.js) keeps the keys, the cursor
// and the events the page's listeners saw, and draws into the canvas; this side asks it
// through the extern "C" functions below.
//
// The program keeps its one thread and its loop: a wait is an ASYNCIFY sleep that hands
// the browser back its thread and wakes on input or at the deadline, so a page resting
// on its menu takes no time at all, and the ticks that would change nothing are left out
// as on the desktop.
#include "platform/core/seam/window_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/seam/backend.h"
#include "platform/core/system/cp1252.h"
#include "platform/core/seam/shown_form.h"

extern "C" {
// In browser_window.lib.js.
void wz_open(const char* captionUtf8, int x, int y, int w, int h);
void wz_set_bounds(int x, int y, int w, int h);
void wz_minimize();
void wz_restore();
int wz_has_focus();
double wz_now();
double wz_random();
int wz_key_down(int vk);
int wz_cursor_x();
int wz_cursor_y();
double wz_input_serial();
// The next event into kindXyButton (four ints) and text (UTF-8, NUL-terminated, at most
// textCap bytes); 0 when none is pending.
int wz_take_event(int* kindXyButton, char* text, int textCap);
void wz_present(const uint32_t* pixels, int stride, int x, int y, int w, int h);
void wz_set_text_input(int on);
void wz_play_wave(const uint8_t* wav, int size);
void wz_stop_sound();
void wz_show_error(const char* utf8);
void wz_set_caption(const char* utf8);
int wz_set_fullscreen(int on);
int wz_fullscreen();
void wz_report_keys(int on);
int wz_take_key_press();
}

// The waits, as the page's promises: the program's stack is put aside meanwhile.
// deadline < 0 waits for input alone; onInput also ends it when the input serial
// differs from serial.
EM_ASYNC_JS(void, wz_wait, (double deadline, int onInput, double serial), {
  await Module["wuzzelWindow"].wait(deadline, onInput, serial);
});
EM_ASYNC_JS(void, wz_sleep, (double ms), { await Module["wuzzelWindow"].sleep(ms); });

namespace {

class TWebBackend : public TBackend {
 public:
  ~TWebBackend() override { wz_stop_sound(); }

  uint64_t Now() override { return uint64_t(wz_now()); }
  uint64_t RandomSeed() override {
    return uint64_t(uint32_t(wz_random())) << 32 | uint32_t(wz_random());
  }
  bool KeyDown(int vk) override { return wz_key_down(vk) != 0; }
  TPoint CursorPos() override { return {wz_cursor_x(), wz_cursor_y()}; }

  bool PollEvent(TBackendEvent& e) override {
    int fields[4];
    while (wz_take_event(fields, FText, sizeof FText)) {
      e = {};
      e.Kind = TBackendEvent::TKind(fields[0]);
      e.X = fields[1];
      e.Y = fields[2];
      e.Button = TMouseButton(fields[3]);
      if (e.Kind == TBackendEvent::TextInput) {
        e.Text = FText;
        if (e.Text.empty()) continue;
      }
      // The canvas may have lost its pixels (a new size) or been out of sight: the next
      // present sends all it is given.
      if (e.Kind == TBackendEvent::Expose || e.Kind == TBackendEvent::Restored) FShown.Forget();
      return true;
    }
    return false;
  }

  void WaitEvent(uint64_t deadline) override { wz_wait(Deadline(deadline), 0, 0); }
  // Every key, cursor move and change of focus reaches the page's listeners and counts.
  bool TickSkippingAllowed() override { return true; }
  uint64_t InputSerial() override { return uint64_t(wz_input_serial()); }
  void WaitInput(uint64_t deadline, uint64_t serial) override {
    wz_wait(Deadline(deadline), 1, double(serial));
  }
  void Sleep(uint32_t ms) override { wz_sleep(ms); }

  void OpenWindow(const std::string& caption, const TSurface& /*icon*/, int x, int y, int w,
                  int h) override {
    // The page's own icons stand for the window's: the manifest names them.
    wz_open(Utf8FromCp1252(caption).c_str(), x, y, w, h);
    FWidth = w;
    FHeight = h;
    FShown.Forget();
  }

  void SetBounds(int x, int y, int w, int h) override {
    if (w != FWidth || h != FHeight) FShown.Forget();
    FWidth = w;
    FHeight = h;
    wz_set_bounds(x, y, w, h);
  }

  void Minimize() override { wz_minimize(); }
  void Restore() override {
    wz_restore();
    FShown.Forget();
  }
  bool HasFocus() override { return wz_has_focus() != 0; }

  void Present(const TSurface& form, const TRect& r) override {
    if (FHeight <= 0 || form.Pixels.size() < size_t(form.Width) * size_t(form.Height)) return;
    // The canvas is as large as the window; a form that is larger shows only that much.
    const int x0 = std::max(r.X, 0), y0 = std::max(r.Y, 0);
    const int x1 = std::min({r.X + r.W, form.Width, FWidth});
    const int y1 = std::min({r.Y + r.H, form.Height, FHeight});
    if (x1 <= x0 || y1 <= y0) return;
    // A game step redraws the whole board, yet only the cells around the figures change:
    // only those go out to the canvas.
    FShown.Changes(form, {x0, y0, x1 - x0, y1 - y0}, FParts);
    for (const TRect& p : FParts) wz_present(form.Pixels.data(), form.Width, p.X, p.Y, p.W, p.H);
  }

  void SetTextInput(bool on) override { wz_set_text_input(on ? 1 : 0); }

  void PlayWave(const uint8_t* wav, size_t size) override {
    if (wav && size > 0 && size < 0x7FFFFFFF) wz_play_wave(wav, int(size));
  }
  void StopSound() override { wz_stop_sound(); }

  void ShowError(const std::string& message) override {
    wz_show_error(Utf8FromMessage(message).c_str());
  }

  bool SetFullscreen(bool on) override { return wz_set_fullscreen(on ? 1 : 0) != 0; }
  bool Fullscreen() override { return wz_fullscreen() != 0; }

  void SetCaption(const std::string& caption) override {
    wz_set_caption(Utf8FromCp1252(caption).c_str());
  }
  void ReportKeyPresses(bool on) override { wz_report_keys(on ? 1 : 0); }
  bool TakeKeyPress(TWindowKey& key) override {
    const int k = wz_take_key_press();
    if (k <= 0) return false;
    key = TWindowKey(k);
    return true;
  }

 private:
  TShownForm FShown;  // what the canvas shows
  std::vector<TRect> FParts;
  int FWidth = 0, FHeight = 0;
  char FText[256];

  static double Deadline(uint64_t deadline) {
    return deadline == UINT64_MAX ? -1.0 : double(deadline);
  }
};

}  // namespace

// The name the program's start-up asks for, as on the other systems. The page scales the
// canvas itself (by CSS, a whole factor where it can), so the program keeps its own
// pixels and the command line's scale has nothing to do here.
std::unique_ptr<TBackend> CreateWindowBackend(const TBackendOptions& options) {
  auto backend = std::make_unique<TWebBackend>();
  if (options.Fullscreen) backend->SetFullscreen(true);
  return backend;
}
