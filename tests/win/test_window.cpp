// The Windows window system under the backend: what the window's messages turn into,
// the mouse capture, a real 0-pixel collapse, waits that sleep until a message, and the
// input that wakes them.
// Only on Windows: the Windows window system.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/backends/win32/window_system.h"

namespace {
// One window for the suite: under Wine without a window manager, closing a window
// waits up to two seconds for the X server.
class WindowSystem : public testing::Test {
 protected:
  // Runs once before the first test. The outcome is only stored here; SetUp turns a failure into a
  // failed assertion with its reason.
  static void SetUpTestSuite() {
    std::string why;
    const uint32_t icon[4] = {0, 0xFFFF00, 0xFFFF00, 0};
    Opened = winsys::OpenWindow("mr. Wuzzel", icon, 2, 2, 260, 152, 642, 460, why);
    Why = why;
  }
  static void TearDownTestSuite() { winsys::CloseWindow(); }
  // The tests share one window, so each starts by undoing what the last one left: a minimised
  // state, other bounds, waiting events. Drain comes last so that events caused by Restore and
  // SetBounds are thrown away too.
  void SetUp() override {
    ASSERT_TRUE(Opened) << Why;
    Window = FindWindowW(L"mrwuzzel.window", L"mr. Wuzzel");
    ASSERT_NE(Window, nullptr);
    winsys::Restore();
    winsys::SetBounds(260, 152, 642, 460);
    Drain();
  }
  // Runs even when an ASSERT has cut the test short, so neither text input nor a held capture
  // leaks into the next test.
  void TearDown() override {
    winsys::SetTextInput(false);
    if (GetCapture() == Window) ReleaseCapture();
  }
  static inline bool Opened = false;
  static inline std::string Why;
  // Handles the messages waiting for the window and returns the events collected so far. Some
  // tests call it only to empty the queue.
  std::deque<winsys::TEvent> Drain() {
    std::deque<winsys::TEvent> out;
    winsys::Pump(out);
    return out;
  }
  HWND Window = nullptr;
};

TEST_F(WindowSystem, APopupAtItsPlaceWithItsCaptionAndIcon) {
  RECT r{};
  GetWindowRect(Window, &r);
  EXPECT_EQ(r.left, 260);
  EXPECT_EQ(r.top, 152);
  EXPECT_EQ(r.right - r.left, 642);
  EXPECT_EQ(r.bottom - r.top, 460);
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION is made of two style bits, so this demands that both are absent, the plain border
  // included.
  EXPECT_FALSE(style & WS_CAPTION) << "the program draws its own title bar";
  EXPECT_NE(SendMessageW(Window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(Window, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr)
      << "the program's own icon resource";
}

TEST_F(WindowSystem, TypedCharactersArriveAsUtf8OnlyWhileWanted) {
  // SendMessageW runs the window procedure before it returns, so the character has been dealt with
  // by the time Drain looks. It must be dropped, not kept: it does not turn up among the events
  // counted below.
  SendMessageW(Window, WM_CHAR, L'a', 0);
  EXPECT_TRUE(Drain().empty()) << "text arrives only while the edit field wants it";
  winsys::SetTextInput(true);
  SendMessageW(Window, WM_CHAR, 0x00E4, 0);  // ä
  SendMessageW(Window, WM_CHAR, 0x20AC, 0);  // €
  // The halves combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8.
  // The first half alone must yield no event.
  SendMessageW(Window, WM_CHAR, 0xD83D, 0);  // a character beyond the BMP, as a pair
  SendMessageW(Window, WM_CHAR, 0xDE00, 0);
  SendMessageW(Window, WM_CHAR, 0x0D, 0);  // Return is a key, not text
  SendMessageW(Window, WM_CHAR, 0x08, 0);  // Backspace
  std::deque<winsys::TEvent> e = Drain();
  // Six messages give four events: the pair counts as one and Return as none.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].Kind, winsys::TEvent::Typed);
  EXPECT_EQ(e[0].Text, "\xC3\xA4");
  EXPECT_EQ(e[1].Text, "\xE2\x82\xAC");
  EXPECT_EQ(e[2].Text, "\xF0\x9F\x98\x80") << "one character, which the toolkit then refuses";
  EXPECT_EQ(e[3].Kind, winsys::TEvent::Backspace);
}

TEST_F(WindowSystem, APressCapturesTheMouseUntilTheLastRelease) {
  SendMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  EXPECT_EQ(GetCapture(), Window);
  SendMessageW(Window, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(11, 21));
  // The flags of a release name the buttons still down, here the right one. MAKELPARAM keeps 16
  // bits of each coordinate, so -5 travels as 0xFFFB and would read as 65531 if taken as unsigned.
  SendMessageW(Window, WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(-5, 500));  // outside
  EXPECT_EQ(GetCapture(), Window) << "the right button is still down";
  SendMessageW(Window, WM_RBUTTONUP, 0, MAKELPARAM(700, -3));
  EXPECT_NE(GetCapture(), Window);
  std::deque<winsys::TEvent> e = Drain();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].Kind, winsys::TEvent::MouseDown);
  EXPECT_EQ(e[0].X, 10);
  EXPECT_EQ(e[0].Y, 20);
  EXPECT_EQ(e[1].Button, 1);
  EXPECT_EQ(e[2].Kind, winsys::TEvent::MouseUp);
  EXPECT_EQ(e[2].X, -5) << "coordinates outside the window keep their sign";
  EXPECT_EQ(e[3].Y, -3);
}

TEST_F(WindowSystem, CollapseIsARealZeroHeightAndKeepsThePlace) {
  winsys::SetBounds(300, 177, 642, 0);
  RECT r{};
  // The rectangle is asked of Windows itself, so a height that the backend merely remembered would
  // not pass.
  GetWindowRect(Window, &r);
  EXPECT_EQ(r.bottom - r.top, 0);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 177);
  winsys::SetBounds(300, 177, 642, 464);
  GetWindowRect(Window, &r);
  EXPECT_EQ(r.bottom - r.top, 464);
}

TEST_F(WindowSystem, CloseAndMinimiseAndRestoreBecomeEvents) {
  // Posted, not sent, so that both requests are waiting in the queue before Drain handles the
  // first.
  PostMessageW(Window, WM_CLOSE, 0, 0);
  PostMessageW(Window, WM_CLOSE, 0, 0);
  std::deque<winsys::TEvent> e = Drain();
  ASSERT_EQ(e.size(), 1u) << "back-to-back close requests mean one";
  EXPECT_EQ(e[0].Kind, winsys::TEvent::Close);
  EXPECT_TRUE(IsWindow(Window)) << "the window stays until the program ends";
  winsys::Minimize();
  bool minimised = false, restored = false;
  // Minimising may bring other events along, so the loop looks for the one kind and does not check
  // the count.
  for (const winsys::TEvent& x : Drain()) minimised |= x.Kind == winsys::TEvent::Minimized;
  EXPECT_TRUE(minimised);
  EXPECT_TRUE(winsys::Minimized());
  winsys::Restore();
  for (const winsys::TEvent& x : Drain()) restored |= x.Kind == winsys::TEvent::Restored;
  EXPECT_TRUE(restored);
  EXPECT_FALSE(winsys::Minimized());
}

TEST_F(WindowSystem, AWaitSleepsUntilAMessageOrItsEnd) {
  const uint64_t t0 = winsys::Ticks();
  winsys::Wait(120);
  const uint64_t slept = winsys::Ticks() - t0;
  // A wait of 120 ms can measure as little as 104 on a clock with 16 ms steps, hence the lower
  // bound of 100.
  EXPECT_GE(slept, 100u);  // the clock ticks in steps of up to 16 ms
  // WM_NULL asks for nothing; it serves only to have a message pending.
  PostMessageW(Window, WM_NULL, 0, 0);
  const uint64_t t1 = winsys::Ticks();
  winsys::Wait(5000);
  EXPECT_LT(winsys::Ticks() - t1, 2000u) << "a pending message ends the wait at once";
  Drain();
}

TEST_F(WindowSystem, AWaitEndsOnItsTimeNeverEarlyAndSaysWhetherAMessageCame) {
  LARGE_INTEGER f{}, c0{}, c1{};
  QueryPerformanceFrequency(&f);
  for (uint64_t ms : {1u, 7u, 30u}) {
    // A message left in the queue would end the wait early and make it return true.
    Drain();
    QueryPerformanceCounter(&c0);
    EXPECT_FALSE(winsys::Wait(ms)) << ms << " ms: no message came";
    QueryPerformanceCounter(&c1);
    // Multiplied out instead of divided, so no rounding hides an early return. At 10,000,000
    // counts a second, 7 ms need at least 70,000 counts.
    EXPECT_GE((c1.QuadPart - c0.QuadPart) * 1000, int64_t(ms) * f.QuadPart) << ms << " ms";
  }
  PostMessageW(Window, WM_NULL, 0, 0);
  EXPECT_TRUE(winsys::Wait(5000));
  // The message must be posted before the wait: with no time limit, nothing else here would be
  // sure to end it.
  PostMessageW(Window, WM_NULL, 0, 0);
  EXPECT_TRUE(winsys::Wait(winsys::kForever)) << "a pending message ends even an endless wait";
  Drain();
}

TEST_F(WindowSystem, InputIsCountedAndTheCursorAndKeysAreAskedAgainAfterIt) {
  // Raw input of the whole keyboard: the ticks may be left out while nothing comes.
  ASSERT_TRUE(winsys::InputEvented());
  int x = 0, y = 0;
  ASSERT_TRUE(SetCursorPos(40, 30));
  uint64_t serial = winsys::InputSerial();
  // The message says (1, 1) while the real cursor was set to (40, 30). Getting 40 and 30 below
  // shows that the position comes from the system, not from the message.
  SendMessageW(Window, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  EXPECT_NE(winsys::InputSerial(), serial) << "a move over the window counts";
  winsys::CursorPos(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  ASSERT_TRUE(SetCursorPos(45, 35));
  serial = winsys::InputSerial();
  SendMessageW(Window, WM_MOUSELEAVE, 0, 0);
  EXPECT_NE(winsys::InputSerial(), serial) << "the cursor leaving counts";
  winsys::CursorPos(x, y);
  EXPECT_EQ(x, 45) << "asked again after the input";
  EXPECT_EQ(y, 35);

  // A key pressed and released: each change comes as raw input, and the key is asked
  // again after each.
  auto press = [](WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return SendInput(1, &in, sizeof in) == 1;
  };
  // Polls until the key has the wanted state, for at most 200 rounds, about two seconds if no
  // message shortens the waits. Drain lets the window handle the input between looks. It returns
  // the state actually found, so a timeout fails the caller's EXPECT.
  auto settle = [&](bool down) {
    for (int i = 0; i < 200 && winsys::KeyDown(VK_F11) != down; ++i) {
      winsys::Wait(10);
      Drain();
    }
    return winsys::KeyDown(VK_F11);
  };
  // The key must be up at the start, or settle(true) would succeed without the press.
  EXPECT_FALSE(winsys::KeyDown(VK_F11));
  serial = winsys::InputSerial();
  ASSERT_TRUE(press(VK_F11, true));
  EXPECT_TRUE(settle(true));
  EXPECT_NE(winsys::InputSerial(), serial) << "the press came as raw input";
  ASSERT_TRUE(press(VK_F11, false));
  EXPECT_FALSE(settle(false));
  Drain();
}
}  // namespace
