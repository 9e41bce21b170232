// The Windows window system behind a narrow interface without windows.h (whose HDC,
// RGB, GetTickCount and friends would collide with our drawing layer's names): the one
// window, its messages, keys, cursor, clock, sound and message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace winsys {

struct TEvent {
  enum TKind {
    MouseDown,
    MouseUp,
    Typed,
    Backspace,
    Expose,
    Close,
    Minimized,
    Restored,
    Moved,
    Fullscreen,
    Wheel,     // Y: whole notches, positive away from the user
    Key,       // X: the pause key pressed (VK_ESCAPE or 'P')
    ViewerKey  // X: a key pressed while a replay's viewer takes the window's keys
  };
  TKind Kind = Expose;
  int X = 0, Y = 0;  // Moved: the window's place on the screen; Key: X its virtual key
  int Button = 0;    // 0 left, 1 right, 2 middle
  std::string Text;  // UTF-8
};

// Start-up of the process: one window pixel is one screen pixel whatever the desktop's
// scale; messages go to the console where the program was started from one.
void PrepareProcess();
void FinishProcess();

// The one window: a popup without a system frame, shown at once, or sized 0 high.
// Icon pixels are 0x00RRGGBB, black transparent. Returns false with a reason.
bool OpenWindow(const std::string& captionUtf8, const uint32_t* icon, int iconW, int iconH, int x,
                int y, int w, int h, std::string& why);
void CloseWindow();
void SetBounds(int x, int y, int w, int h);
// The monitor holding the screen point (x, y), else the primary one: its work area
// (without the task bar) or all of it. False when the system does not say.
bool MonitorAt(int x, int y, bool workArea, int& left, int& top, int& width, int& height);
void Minimize();
void Restore();
bool Minimized();
bool Focused();
// Shows the rectangle (x, y, w, h) of a top-down 0x00RRGGBB picture of width stride.
void Present(const uint32_t* pixels, int stride, int height, int x, int y, int w, int h);
// The same for count rectangles in one go: one device context, one flush to the screen.
struct TPart {
  int X = 0, Y = 0, W = 0, H = 0;
};
void PresentParts(const uint32_t* pixels, int stride, int height, const TPart* parts, int count);
void SetTextInput(bool on);
void SetCaption(const std::string& captionUtf8);
// While on, every key pressed in the window comes as a Key event (a held key repeats, a
// toggle does not: Space, Home, End, 1).
void ReportKeys(bool on);

// Runs the window's messages and hands over what they meant.
void Pump(std::deque<TEvent>& out);
// Hands over only what messages sent outside Pump meant (a SetWindowPos, a ShowWindow of
// the program's own): those wake no wait.
void TakeSent(std::deque<TEvent>& out);
// Sleeps until a message arrives or ms milliseconds passed (kForever: no time limit),
// measured on the performance counter, so that it ends once and on time whatever the
// steps of Ticks(). False: the time passed and no message had come.
constexpr uint64_t kForever = UINT64_MAX;
bool Wait(uint64_t ms);
void SleepMs(uint32_t ms);
// The system's timer at 1 ms (timeBeginPeriod) while on: only while ticks must come on
// time, since it raises the timer rate of the whole system.
void HoldTimerPeriod(bool on);
bool TimerPeriodHeld();

// Counts what the window learnt of the keys, the cursor and the focus: every key of
// the keyboard and every move of the mouse, also while another program has the focus
// (raw input), the cursor over the window and its leaving, the focus coming and going.
uint64_t InputSerial();
// True while the window receives the whole keyboard's raw input: only then does the
// count see every key the game polls.
bool InputEvented();

uint64_t Ticks();
uint64_t RandomSeed();
bool KeyDown(int vk);
// The cursor in screen pixels; see InputSerial for what tells of its moves.
void CursorPos(int& x, int& y);

// One voice: a new sound cuts the playing one. The bytes must stay valid while it plays.
void PlayWave(const uint8_t* wav, size_t size);
void StopSound();

// A message box owned by the window; when the window does not exist yet, it comes
// right after the window opens. Never two at once.
void ShowError(const std::string& utf8, const std::string& captionUtf8);

}  // namespace winsys
