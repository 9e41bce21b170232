// Window toolkit: application and event pump, form, picture controls, hidden edit field,
// timer, key state, cursor, millisecond clock and random numbers.
//
// One thread runs everything. Handlers run from the event pump and may pump it again
// themselves (ProcessMessages), so handlers nest. The same interface runs on the SDL
// backend (a real window) and on the headless one (virtual clock, scripted input);
// the game cannot tell them apart.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/draw/gdi.h"
#include "platform/core/draw/icon_picture.h"
#include "platform/core/seam/seam_types.h"

class TBackend;

// Negative (top bit set) while the key is down at this moment, read from the whole
// keyboard: also while another window has the focus or ours is hidden.
int16_t GetAsyncKeyState(int vk);
// Milliseconds, unsigned 32-bit, wraps; differences are taken unsigned.
uint32_t GetTickCount();
// Blocks the thread for about ms milliseconds without handling any event.
void Sleep(uint32_t ms);

// The mouse cursor in screen pixels.
TPoint GetCursorPos();

// Random numbers: Randomize seeds once from the clock; Random(n) is uniform in 0..n-1.
void Randomize();
void RandSeed(uint64_t seed);
int Random(int n);

// Starts playing a complete WAVE file from memory and returns at once; a recording
// still sounding stops. Silence when there is no audio device.
void sndPlaySoundA(const uint8_t* wav, size_t size);

using TShiftState = unsigned;
using TMouseEvent = std::function<void(TMouseButton, TShiftState, int x, int y)>;

class TComponent {
 public:
  explicit TComponent(std::string name) : Name(std::move(name)) {}
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  std::string Name;
};

// A picture control. PictureData is the encoded picture it holds (PNG); DecodePicture
// turns it into Bitmap, the surface raster copies read and write. Visible pictures that
// lie inside the client area are painted over the form on every repaint.
class TImage : public TComponent {
 public:
  using TComponent::TComponent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  std::span<const uint8_t> PictureData;
  TSurface Bitmap;
  TCanvas Canvas{&Bitmap};
  TMouseEvent OnMouseDown, OnMouseUp;

  // Decodes PictureData into Bitmap; throws std::runtime_error naming the picture.
  void DecodePicture();
  // Repaints the control on the window now.
  void Repaint();
};

// A single-line text field. Typed characters arrive only while it is enabled and holds
// the keyboard focus; every change of Text, typed or set, runs OnChange.
class TForm;
class TEdit : public TComponent {
 public:
  using TComponent::TComponent;
  TForm* Owner = nullptr;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int MaxLength = 0;  // 0: no limit
  std::function<void()> OnChange;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool on);
  // Takes the keyboard focus from the form (only while enabled).
  void SetFocus();
  bool Focused() const;
  const std::string& Text() const { return FText; }  // Windows-1252
  void SetText(std::string_view text);

  // From the event pump: one Windows-1252 character typed, or Backspace.
  void TypeChar(char c);
  void Backspace();

 private:
  bool FEnabled = true;
  std::string FText;
};

// What a tick would read besides the input, packed; see TTimer::QuietState.
using TTickState = std::array<uint64_t, 2>;

// A periodic timer; its event runs on the one thread from the event pump, also nested
// inside a handler that pumps. A tick that falls due while a handler runs is delivered
// once, late, never as a backlog.
class TTimer : public TComponent {
 public:
  using TComponent::TComponent;
  uint32_t Interval = 1000;
  bool Enabled = true;
  std::function<void()> OnTimer;
  // Optional. True when a tick can change nothing unless input arrives (nothing moves
  // on its own, no key it acts on is down); it then fills state with everything else
  // the tick reads. A tick that found the same state before and after it ran, with no
  // input and no event since, would do nothing again: the application leaves such
  // ticks out and sleeps until input, and the next tick that runs falls on the same
  // Interval grid as it would have (the first one at or after the input).
  std::function<bool(TTickState& state)> QuietState;

  // Kept by the application.
  uint64_t NextDue = 0;  // on the backend's 64-bit clock
  bool Settled = false;  // the last tick that ran left SettledState as it found it
  TTickState SettledState{};
  uint64_t SettledSerial = 0;  // the backend's InputSerial when that tick began
  bool Asleep = false;         // the loop sleeps through its ticks until input
};

enum TWindowState { wsNormal, wsMinimized };

// The one window. Left, top, width and height apply at once. Height 0 collapses the
// window: nothing shows, it keeps its place (on X11 it is unmapped). Fullscreen (F11 or
// Alt+Enter in the window, the backend's SetFullscreen) the place stays as it was:
// setting left and top changes nothing until the window is back.
class TForm : public TComponent {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  std::string Caption;
  std::string FontName = "MS Sans Serif";
  int FontHeight = -14;
  std::function<void()> OnCreate, OnPaint, OnClose;
  // The mouse wheel turned over the window: notches, positive away from the user.
  std::function<void(int notches)> OnMouseWheel;
  // A key the window reports as pressed (VK_ESCAPE, VK_P). A letter key reaches it only
  // while no edit field holds the focus: there it is typed instead.
  std::function<void(int vk)> OnKeyDown;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  void SetBounds(int left, int top, int width, int height);
  TWindowState WindowState() const { return FState; }
  void SetWindowState(TWindowState s);
  // The form itself holds the keyboard focus: our window is active and no child
  // control (the edit field) has taken it.
  bool Focused() const;
  // Runs OnClose and ends the event loop once control is back in it.
  void Close();
  // The form's own surface: what the window shows.
  TCanvas* Canvas() { return &FCanvas; }
  TSurface& Surface() { return FSurface; }
  // The window icon, set before the window opens.
  TSurface Icon;
  // The icon as drawn at several sizes, with alpha, for window systems that offer a
  // choice (task bars, Alt+Tab); where it is empty, or the system takes one picture
  // only, Icon stands for it. Filled by AddIconSize before the window opens.
  std::vector<TIconPicture> IconSizes;
  // Adds the picture in data (an embedded picture with alpha) to IconSizes; false with
  // the reason in why when this build cannot read it.
  bool AddIconSize(std::span<const uint8_t> data, std::string& why);

  // The controls, in the order the form declares them.
  TImage* AddImage(std::string name);
  TEdit* AddEdit(std::string name);
  TTimer* AddTimer(std::string name);
  TComponent* FindComponent(std::string_view name) const;
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return FComponents; }

  // Repaint: black, then OnPaint, then every visible picture inside the client area.
  void Paint();

  // Kept by the application and the edit field.
  TEdit* ActiveEdit = nullptr;  // the child control holding the focus, if any
  bool PaintPending = false;    // a repaint is due at the next pump
  bool WindowOpen = false;
  void WindowStateChangedByUser(TWindowState s) { FState = s; }
  // The window system moved the window (the user, the window manager, a snap): the
  // form's place is where the window is, so hover and drags start from there.
  void WindowMovedByUser(int left, int top) {
    FLeft = left;
    FTop = top;
  }

 private:
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TWindowState FState = wsNormal;
  TSurface FSurface;
  TCanvas FCanvas{&FSurface};
  std::vector<std::unique_ptr<TComponent>> FComponents;
  void ApplyBounds();
  bool PlaceFixed() const;
};

// The application: owns the backend, creates the main form, runs the event loop.
class TApplication {
 public:
  void Initialize(std::unique_ptr<TBackend> backend);
  // Creates the main form (its constructor builds the parts, then OnCreate runs) and
  // opens its window.
  template <class F>
  void CreateForm(F*& ref) {
    ref = new F();
    AdoptMainForm(std::unique_ptr<TForm>(ref));
  }
  // Runs the event loop until the main form closes.
  void Run();
  // Runs the event loop until the backend's clock reaches t (or the form closes).
  void RunUntil(uint64_t t);
  // Handles every pending event and the due timer tick, then returns.
  void ProcessMessages();
  // Like ProcessMessages, but first sleeps until an event arrives, a timer falls due
  // or GetTickCount() reaches deadline, whichever is first. For "pump until T" loops.
  void ProcessMessagesWait(uint32_t deadline);
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // Reports an error caught at the dispatch: stderr and the backend's message box.
  void ShowException(const std::exception& e);
  void ShowError(const std::string& message);
  // Runs f, reporting any exception it raises; true when it ran through.
  bool Guard(const std::function<void()>& f);

  TBackend& Backend() { return *FBackend; }
  TForm* MainForm() { return FMainForm.get(); }
  // Ends the run: frees the form and the backend (tests boot again after it).
  void Shutdown();
  // Tick skipping is on unless MRWUZZEL_TICK_SKIPPING=0 (read at Initialize) turned it
  // off; the backend may still refuse it (TBackend::TickSkippingAllowed).
  void SetTickSkipping(bool on) { FTickSkipping = on; }
  bool TickSkipping() const { return FTickSkipping; }
  // Ticks left out so far (for tests and measurements).
  uint64_t SkippedTicks() const { return FSkippedTicks; }

 private:
  std::unique_ptr<TBackend> FBackend;
  std::unique_ptr<TForm> FMainForm;
  bool FTerminated = false;
  int FMouseCapture = 0;         // the picture a press went to keeps the release
  std::vector<TTimer*> FTimers;  // the main form's timers, looked at on every pass
  bool FTickSkipping = true;
  uint64_t FSkippedTicks = 0;
  void AdoptMainForm(std::unique_ptr<TForm> form);
  bool DispatchPending();
  void FireDueTimers();
  // A timer whose ticks may be left out at the moment, input aside.
  bool Quiet(TTimer* t);
  // The time the loop must wake for the timers; sleeping through quiet ones.
  uint64_t NextTimerDue();
  // Sleeps until an event, a timer or until; on input too while a timer is quiet.
  void Wait(uint64_t until);
};

extern TApplication Application;

// Tick skipping as the environment asks for it: on unless MRWUZZEL_TICK_SKIPPING=0.
bool TickSkippingWanted();
