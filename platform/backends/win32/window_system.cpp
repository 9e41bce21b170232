// The Windows window system: one popup window and its messages, GetAsyncKeyState,
// GetCursorPos, GetTickCount64, waits on the performance counter, raw input that wakes
// them on every key, PlaySound from memory and message boxes.
#include "platform/backends/win32/window_system.h"

#include <windows.h>
#include <windowsx.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace winsys {
namespace {

constexpr UINT kShowPendingError = WM_APP + 1;
constexpr const wchar_t* kClassName = L"mrwuzzel.window";
// Not in every SDK's headers: waits of this timer end on time without raising the
// system's timer rate (Windows 10 1803 and later; elsewhere creating one fails).
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

struct TState {
  HWND Window = nullptr;
  HICON BigIcon = nullptr, SmallIcon = nullptr;
  std::deque<TEvent>* Out = nullptr;  // while Pump dispatches
  std::deque<TEvent> Early;           // messages sent outside Pump (SetWindowPos, ...)
  unsigned Buttons = 0;               // held mouse buttons, for the capture
  bool TextInput = false;
  bool ReportKeys = false;  // the window's key presses go out as ViewerKey events
  bool WasMinimized = false;
  bool ShowingError = false;
  wchar_t HighSurrogate = 0;
  std::wstring PendingError, PendingCaption;
  uint64_t InputSerial = 1;  // see InputSerial()
  bool RawInput = false;     // the keyboard's raw input comes to the window
  bool RawMouse = false;     // and the mouse's
  bool CursorStale = true;   // the cursor may have moved since it was last asked
  POINT Cursor{};
  uint64_t CursorAskedAt = 0;  // GetTickCount64
  bool TrackingLeave = false;  // a WM_MOUSELEAVE is asked for
  bool Active = false;         // the window is the foreground window (WM_ACTIVATE)
  int WheelRest = 0;           // a fine wheel's turn short of a whole notch
  struct TKeyLook {
    uint64_t Serial = 0, Sleeps = 0, At = 0;  // InputSerial, SleepMs calls, GetTickCount64
    bool Down = false;
  } Keys[256];
  uint64_t Sleeps = 0;
  bool PeriodHeld = false;
  HANDLE PreciseTimer = nullptr;  // high resolution, where the system has one
  LARGE_INTEGER Frequency{};
} S;

int64_t Counter() {
  LARGE_INTEGER c{};
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

// The keyboard and the mouse report to our window also while another program has the
// focus, so that a wait for input ends on every key the game may poll (F12 above all).
// The ordinary key and mouse messages still come.
bool RegisterRawInput(HWND target) {
  RAWINPUTDEVICE devices[2]{};
  for (RAWINPUTDEVICE& d : devices) {
    d.usUsagePage = 0x01;  // generic desktop controls
    d.dwFlags = target ? RIDEV_INPUTSINK : RIDEV_REMOVE;
    d.hwndTarget = target;
  }
  devices[0].usUsage = 0x06;  // keyboard
  devices[1].usUsage = 0x02;  // mouse
  if (!target) {
    S.RawMouse = false;
    return RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
  }
  S.RawMouse = RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
  // Without the mouse the cursor is still seen over the window: the keys matter most.
  return S.RawMouse || RegisterRawInputDevices(devices, 1, sizeof(RAWINPUTDEVICE));
}

std::wstring Wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring w(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

TEvent Of(TEvent::TKind kind) {
  TEvent e;
  e.Kind = kind;
  return e;
}

void Push(TEvent e) {
  std::deque<TEvent>& q = S.Out ? *S.Out : S.Early;
  // Back-to-back repaints or close requests mean one.
  if (!q.empty() && q.back().Kind == e.Kind &&
      (e.Kind == TEvent::Expose || e.Kind == TEvent::Close))
    return;
  q.push_back(std::move(e));
}

void Mouse(TEvent::TKind kind, int button, LPARAM lp) {
  TEvent e;
  e.Kind = kind;
  e.Button = button;
  e.X = GET_X_LPARAM(lp);  // signed: outside the window while captured
  e.Y = GET_Y_LPARAM(lp);
  const unsigned bit = 1u << button;
  if (kind == TEvent::MouseDown) {
    // The release must come to us even outside the window.
    if (S.Buttons == 0) SetCapture(S.Window);
    S.Buttons |= bit;
  } else {
    S.Buttons &= ~bit;
    if (S.Buttons == 0 && GetCapture() == S.Window) ReleaseCapture();
  }
  Push(std::move(e));
}

void ShowBox(const std::wstring& text, const std::wstring& caption) {
  if (S.ShowingError) return;
  S.ShowingError = true;
  MessageBoxW(S.Window, text.c_str(), caption.empty() ? L"Error" : caption.c_str(),
              MB_OK | MB_ICONERROR | (S.Window ? 0 : MB_TASKMODAL));
  S.ShowingError = false;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      Push(Of(TEvent::Expose));
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the repaint covers every pixel
    case WM_CLOSE:
      Push(Of(TEvent::Close));
      return 0;  // the program answers the request; the window stays until it quits
    case WM_SIZE:
      if (wp == SIZE_MINIMIZED) {
        if (!S.WasMinimized) Push(Of(TEvent::Minimized));
        S.WasMinimized = true;
      } else if (S.WasMinimized && (wp == SIZE_RESTORED || wp == SIZE_MAXIMIZED)) {
        S.WasMinimized = false;
        Push(Of(TEvent::Restored));
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      // Every move, ours or the system's (a snap, a move by keyboard, another monitor):
      // the form's place follows the window's. A minimised window is parked far off
      // the screen, which is no place of the form's.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (!(pos->flags & SWP_NOMOVE) && !IsIconic(hwnd)) {
        TEvent e;
        e.Kind = TEvent::Moved;
        e.X = pos->x;
        e.Y = pos->y;
        std::deque<TEvent>& q = S.Out ? *S.Out : S.Early;
        if (!q.empty() && q.back().Kind == TEvent::Moved)
          q.back() = e;
        else
          Push(std::move(e));
      }
      return DefWindowProcW(hwnd, msg, wp, lp);  // which sends WM_SIZE and WM_MOVE
    }
    case WM_KEYDOWN:
      // F11, the desktop's fullscreen key; a held key repeats, which is no new press.
      if (wp == VK_F11 && !(lp & (1 << 30))) Push(Of(TEvent::Fullscreen));
      // Escape and P, the pause keys, without Ctrl (Alt makes no WM_KEYDOWN).
      if ((wp == VK_ESCAPE || wp == 'P') && !(lp & (1 << 30)) && GetKeyState(VK_CONTROL) >= 0 &&
          GetKeyState(VK_LWIN) >= 0 && GetKeyState(VK_RWIN) >= 0) {
        TEvent e = Of(TEvent::Key);
        e.X = int(wp);
        Push(std::move(e));
      }
      if (S.ReportKeys && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_LWIN) >= 0 &&
          GetKeyState(VK_RWIN) >= 0) {
        const bool toggle = wp == VK_SPACE || wp == VK_HOME || wp == VK_END || wp == '1' ||
                            wp == VK_NUMPAD1;
        if (!toggle || !(lp & (1 << 30))) {
          TEvent e;
          e.Kind = TEvent::ViewerKey;
          e.X = int(wp);
          Push(std::move(e));
        }
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_MOUSEWHEEL: {
      // Whole notches of WHEEL_DELTA, positive away from the user; a fine wheel's parts
      // add up to them.
      S.WheelRest += GET_WHEEL_DELTA_WPARAM(wp);
      const int notches = S.WheelRest / WHEEL_DELTA;
      S.WheelRest -= notches * WHEEL_DELTA;
      if (notches != 0) {
        TEvent e = Of(TEvent::Wheel);
        e.Y = notches;
        Push(std::move(e));
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Alt+Enter: the same. Taken here, it does not beep.
      if (wp == VK_RETURN) {
        if (!(lp & (1 << 30))) Push(Of(TEvent::Fullscreen));
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN: Mouse(TEvent::MouseDown, 0, lp); return 0;
    case WM_RBUTTONDOWN: Mouse(TEvent::MouseDown, 1, lp); return 0;
    case WM_MBUTTONDOWN: Mouse(TEvent::MouseDown, 2, lp); return 0;
    case WM_LBUTTONUP: Mouse(TEvent::MouseUp, 0, lp); return 0;
    case WM_RBUTTONUP: Mouse(TEvent::MouseUp, 1, lp); return 0;
    case WM_MBUTTONUP: Mouse(TEvent::MouseUp, 2, lp); return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != hwnd) S.Buttons = 0;
      return 0;
    case WM_INPUT:
      ++S.InputSerial;
      S.CursorStale = true;
      return DefWindowProcW(hwnd, msg, wp, lp);  // frees the input's data
    case WM_MOUSEMOVE:
      ++S.InputSerial;
      S.CursorStale = true;
      if (!S.TrackingLeave) {
        // Raw input misses the cursor leaving for a window of no Windows program (under
        // Wine, the desktop's own): the window is told when it goes.
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd, 0};
        S.TrackingLeave = TrackMouseEvent(&t) != FALSE;
      }
      return 0;
    case WM_MOUSELEAVE:
      S.TrackingLeave = false;
      ++S.InputSerial;
      S.CursorStale = true;
      return 0;
    case WM_ACTIVATEAPP:
      ++S.InputSerial;  // keys may have changed unseen while another program had them
      S.CursorStale = true;
      return 0;
    case WM_ACTIVATE:
      // Kept here: the game asks on every step, and under Wine each GetForegroundWindow
      // is a round trip to the server.
      S.Active = LOWORD(wp) != WA_INACTIVE;
      ++S.InputSerial;
      return DefWindowProcW(hwnd, msg, wp, lp);  // the keyboard focus comes with it
    case WM_CHAR: {
      if (!S.TextInput) return 0;
      const wchar_t u = wchar_t(wp);
      if (u == 0x08) {
        Push(Of(TEvent::Backspace));
        return 0;
      }
      if (u >= 0xD800 && u <= 0xDBFF) {
        S.HighSurrogate = u;
        return 0;
      }
      char32_t c = u;
      if (u >= 0xDC00 && u <= 0xDFFF) {
        if (!S.HighSurrogate) return 0;
        c = 0x10000 + ((char32_t(S.HighSurrogate) - 0xD800) << 10) + (u - 0xDC00);
      }
      S.HighSurrogate = 0;
      if (c < 0x20 || c == 0x7F) return 0;  // Return, Escape, Tab: keys, not text
      TEvent e;
      e.Kind = TEvent::Typed;
      e.Text = Utf8(c);  // the toolkit refuses what Windows-1252 cannot hold
      Push(std::move(e));
      return 0;
    }
    case kShowPendingError: {
      std::wstring text, caption;
      text.swap(S.PendingError);
      caption.swap(S.PendingCaption);
      if (!text.empty()) ShowBox(text, caption);
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

HICON MakeIcon(const uint32_t* px, int w, int h, int size) {
  if (!px || w <= 0 || h <= 0) return nullptr;
  BITMAPV5HEADER bh{};
  bh.bV5Size = sizeof(bh);
  bh.bV5Width = size;
  bh.bV5Height = -size;
  bh.bV5Planes = 1;
  bh.bV5BitCount = 32;
  bh.bV5Compression = BI_BITFIELDS;
  bh.bV5RedMask = 0x00FF0000;
  bh.bV5GreenMask = 0x0000FF00;
  bh.bV5BlueMask = 0x000000FF;
  bh.bV5AlphaMask = 0xFF000000;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bh), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* dst = static_cast<uint32_t*>(bits);
  // Nearest neighbour to the icon size; black is the background and stays transparent.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t p = px[size_t(y * h / size) * size_t(w) + size_t(x * w / size)] & 0xFFFFFFu;
      dst[y * size + x] = p ? (0xFF000000u | p) : 0;
    }
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = colour;
  ii.hbmMask = mask;
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

// The image of the .exe's icon resource nearest the size the system asks for; not
// shared, so CloseWindow destroys it like a made one.
HICON ExeIcon(HINSTANCE instance, int metricW, int metricH) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       GetSystemMetrics(metricW), GetSystemMetrics(metricH),
                                       LR_DEFAULTCOLOR));
}
}  // namespace

void PrepareProcess() {
  SetProcessDPIAware();
  S.PreciseTimer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  // A program of the windows subsystem has no console of its own; started from one,
  // its messages belong there.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if ((err == nullptr || err == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stderr);
    std::freopen("CONOUT$", "w", stdout);
  }
}

void FinishProcess() {
  HoldTimerPeriod(false);
  if (S.PreciseTimer) CloseHandle(S.PreciseTimer);
  S.PreciseTimer = nullptr;
}

bool OpenWindow(const std::string& caption, const uint32_t* icon, int iconW, int iconH, int x,
                int y, int w, int h, std::string& why) {
  CloseWindow();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = 0;  // no CS_DBLCLKS: a double click is two clicks to the game
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));  // the .exe's own icon
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) {
      why = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    registered = true;
  }
  // A popup: the program draws its own title bar. The system menu and minimise box let
  // the task bar minimise and restore it.
  S.Window = CreateWindowExW(WS_EX_APPWINDOW, kClassName, Wide(caption).c_str(),
                             WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y, w, h < 0 ? 0 : h,
                             nullptr, nullptr, instance, nullptr);
  if (!S.Window) {
    why = "cannot open the window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The .exe's own icon holds the face drawn at each size: the big and the small one
  // are picked from it. A build without it (the tests) makes them from the one picture.
  S.BigIcon = ExeIcon(instance, SM_CXICON, SM_CYICON);
  if (!S.BigIcon) S.BigIcon = MakeIcon(icon, iconW, iconH, GetSystemMetrics(SM_CXICON));
  S.SmallIcon = ExeIcon(instance, SM_CXSMICON, SM_CYSMICON);
  if (!S.SmallIcon) S.SmallIcon = MakeIcon(icon, iconW, iconH, GetSystemMetrics(SM_CXSMICON));
  if (S.BigIcon) SendMessageW(S.Window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(S.BigIcon));
  if (S.SmallIcon)
    SendMessageW(S.Window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(S.SmallIcon));
  S.RawInput = RegisterRawInput(S.Window);
  ++S.InputSerial;
  ShowWindow(S.Window, SW_SHOWNORMAL);
  SetForegroundWindow(S.Window);
  if (!S.PendingError.empty()) PostMessageW(S.Window, kShowPendingError, 0, 0);
  return true;
}

void CloseWindow() {
  if (S.RawInput) RegisterRawInput(nullptr);
  S.RawInput = false;
  S.TrackingLeave = false;
  if (S.Window) DestroyWindow(S.Window);
  S.Active = false;
  S.Window = nullptr;
  if (S.BigIcon) DestroyIcon(S.BigIcon);
  if (S.SmallIcon) DestroyIcon(S.SmallIcon);
  S.BigIcon = S.SmallIcon = nullptr;
  S.Buttons = 0;
  S.WasMinimized = false;
}

void SetBounds(int x, int y, int w, int h) {
  if (!S.Window) return;
  RECT r{};
  GetWindowRect(S.Window, &r);
  const bool moved = r.left != x || r.top != y;
  const bool sized = r.right - r.left != w || r.bottom - r.top != h;
  if (!moved && !sized) return;
  // Height 0 is a real window 0 pixels high: nothing of it shows, it keeps its place.
  SetWindowPos(S.Window, nullptr, x, y, w, h < 0 ? 0 : h,
               SWP_NOZORDER | SWP_NOACTIVATE | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE));
}

bool MonitorAt(int x, int y, bool workArea, int& left, int& top, int& width, int& height) {
  HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
  const RECT& r = workArea ? info.rcWork : info.rcMonitor;
  left = r.left;
  top = r.top;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return width > 0 && height > 0;
}

void Minimize() {
  if (S.Window) ShowWindow(S.Window, SW_MINIMIZE);
}

void Restore() {
  if (S.Window && IsIconic(S.Window)) ShowWindow(S.Window, SW_RESTORE);
}

bool Minimized() { return S.Window && IsIconic(S.Window); }

bool Focused() { return S.Window && S.Active && !IsIconic(S.Window); }

void Present(const uint32_t* pixels, int stride, int height, int x, int y, int w, int h) {
  if (!S.Window || w <= 0 || h <= 0 || y < 0 || y + h > height) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = stride;
  info.bmiHeader.biHeight = -h;  // top-down: exactly the rows of the rectangle
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;  // 0x00RRGGBB words are BGRX bytes
  HDC dc = GetDC(S.Window);
  if (!dc) return;
  SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), x, 0, 0, UINT(h),
                    pixels + size_t(y) * size_t(stride), &info, DIB_RGB_COLORS);
  ReleaseDC(S.Window, dc);
}

void PresentParts(const uint32_t* pixels, int stride, int height, const TPart* parts, int count) {
  if (!S.Window || count <= 0) return;
  HDC dc = GetDC(S.Window);
  if (!dc) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = stride;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (int i = 0; i < count; ++i) {
    const int x = parts[i].X, y = parts[i].Y, w = parts[i].W, h = parts[i].H;
    if (w <= 0 || h <= 0 || y < 0 || y + h > height) continue;
    info.bmiHeader.biHeight = -h;
    SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), x, 0, 0, UINT(h),
                      pixels + size_t(y) * size_t(stride), &info, DIB_RGB_COLORS);
  }
  ReleaseDC(S.Window, dc);
}

void SetCaption(const std::string& caption) {
  if (S.Window) SetWindowTextW(S.Window, Wide(caption).c_str());
}

void ReportKeys(bool on) { S.ReportKeys = on; }

void SetTextInput(bool on) {
  S.TextInput = on;
  S.HighSurrogate = 0;
}

void TakeSent(std::deque<TEvent>& out) {
  while (!S.Early.empty()) {
    out.push_back(std::move(S.Early.front()));
    S.Early.pop_front();
  }
}

void Pump(std::deque<TEvent>& out) {
  TakeSent(out);
  S.Out = &out;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      Push(Of(TEvent::Close));
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  S.Out = nullptr;
}

bool Wait(uint64_t ms) {
  // Wakes for any message, also one that came in before the wait began.
  if (ms == kForever) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return true;
  }
  if (S.Frequency.QuadPart <= 0 &&
      (!QueryPerformanceFrequency(&S.Frequency) || S.Frequency.QuadPart <= 0))
    S.Frequency.QuadPart = 1000;  // never on Windows XP and later; then at least no spin
  const int64_t f = S.Frequency.QuadPart;
  const int64_t end = Counter() + int64_t(std::min<uint64_t>(ms, 0x7FFFFFFF)) * f / 1000;
  for (;;) {
    const int64_t left = end - Counter();
    if (left <= 0) return false;
    // Without the 1 ms period a timeout ends on the next 15.6 ms step of the system's
    // timer; the high-resolution timer ends on time all the same.
    if (!S.PeriodHeld && S.PreciseTimer) {
      LARGE_INTEGER due{};
      due.QuadPart = -std::max<int64_t>(1, left * 10'000'000 / f);  // relative, 100 ns
      if (SetWaitableTimer(S.PreciseTimer, &due, 0, nullptr, nullptr, FALSE)) {
        if (MsgWaitForMultipleObjectsEx(1, &S.PreciseTimer, INFINITE, QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0)
          return true;  // a message (or a failed wait: the caller looks and comes back)
        continue;
      }
    }
    // Rounded up: a wait that ended early would only have to sleep again.
    const DWORD timeout = DWORD(std::min<int64_t>((left * 1000 + f - 1) / f, 0x7FFFFFFF));
    if (MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
        WAIT_TIMEOUT)
      return true;
  }
}

void HoldTimerPeriod(bool on) {
  if (on == S.PeriodHeld) return;
  // Waits with a timeout end on the system's timer interrupt, every 15.6 ms by default:
  // a 24 ms tick would come every 31 ms.
  if (on ? timeBeginPeriod(1) == TIMERR_NOERROR : timeEndPeriod(1) == TIMERR_NOERROR)
    S.PeriodHeld = on;
}

bool TimerPeriodHeld() { return S.PeriodHeld; }

uint64_t InputSerial() { return S.InputSerial; }

bool InputEvented() { return S.Window && S.RawInput; }

void SleepMs(uint32_t ms) {
  // A sleep takes no messages, so raw input cannot tell of what changed meanwhile: the
  // keys are asked afresh after it (the boss key waits so for F12 to come up).
  ++S.Sleeps;
  ::Sleep(ms);
}

uint64_t Ticks() { return GetTickCount64(); }

uint64_t RandomSeed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return (uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) ^ uint64_t(counter.QuadPart) ^
         (uint64_t(GetCurrentProcessId()) << 48);
}

bool KeyDown(int vk) {
  if (vk < 0 || vk > 255) return false;
  // Each GetAsyncKeyState under Wine looks at the X connections and often asks the
  // server; the game asks five keys every game step. While raw input brings every key
  // of the keyboard (each bumps InputSerial), an answer stands until the next input.
  // What raw input may miss (a key that changed while a secure desktop had the
  // keyboard) is asked again after a quarter of a second.
  constexpr uint64_t kTrustMs = 250;
  auto& k = S.Keys[vk];
  const uint64_t now = GetTickCount64();
  if (!S.RawInput || k.Serial != S.InputSerial || k.Sleeps != S.Sleeps || now - k.At >= kTrustMs) {
    k.Down = (::GetAsyncKeyState(vk) & 0x8000) != 0;
    k.Serial = S.InputSerial;
    k.Sleeps = S.Sleeps;
    k.At = now;
  }
  return k.Down;
}

void CursorPos(int& x, int& y) {
  // Asking is dear under Wine (several server calls) and the game asks on every tick,
  // twice. Raw input and the window's mouse messages say when the cursor may have moved;
  // only a warp by another program says nothing, so an old answer is asked again after
  // a second. Without the mouse's raw input an answer serves one millisecond.
  const uint64_t now = GetTickCount64();
  if (S.CursorStale || now - S.CursorAskedAt >= (S.RawMouse ? 1000u : 1u)) {
    POINT p{};
    if (::GetCursorPos(&p)) S.Cursor = p;
    S.CursorStale = false;
    S.CursorAskedAt = now;
  }
  x = S.Cursor.x;
  y = S.Cursor.y;
}

void PlayWave(const uint8_t* wav, size_t size) {
  if (!wav || size == 0) return;
  // No device: PlaySound fails quietly, and the game goes on in silence.
  PlaySoundA(reinterpret_cast<LPCSTR>(wav), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void StopSound() { PlaySoundA(nullptr, nullptr, 0); }

void ShowError(const std::string& utf8, const std::string& caption) {
  if (std::getenv("MRWUZZEL_NO_MESSAGE_BOX")) return;  // unattended runs: stderr only
  if (S.ShowingError) return;
  if (!S.Window) {
    // Start-up must not wait for a box before the window exists: it comes after.
    if (S.PendingError.empty()) {
      S.PendingError = Wide(utf8);
      S.PendingCaption = Wide(caption);
    }
    return;
  }
  ShowBox(Wide(utf8), Wide(caption));
}

}  // namespace winsys
