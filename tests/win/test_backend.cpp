// The Windows backend over its window system: the ticks may be left out, and the
// system's 1 ms timer period is held only while a wait has a deadline and the window is
// seen. (Without windows.h, whose names collide with the drawing layer's.)
// Only on Windows: the Windows backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/core/seam/window_backend.h"
#include "platform/backends/win32/window_system.h"

namespace {
// Takes what is pending; SetBounds back from a collapse queues a repaint, which ends any
// wait at once, also one without a deadline.
void Drain(TBackend& b) {
  TBackendEvent e;
  while (b.PollEvent(e)) {}
}

TEST(Win32Backend, HoldsTheTimerPeriodOnlyForWaitsWithADeadlineWhileSeen) {
  std::unique_ptr<TBackend> b = CreateWindowBackend();
  TSurface icon(2, 2);
  b->OpenWindow("mr. Wuzzel", icon, 260, 152, 642, 460);
  EXPECT_TRUE(b->TickSkippingAllowed()) << "raw input of the keyboard comes to the window";
  Drain(*b);
  EXPECT_FALSE(winsys::TimerPeriodHeld()) << "not before anything waits";
  b->WaitEvent(b->Now() + 30);  // a tick of play
  EXPECT_TRUE(winsys::TimerPeriodHeld());

  // A screen at rest: a wait for input without a deadline (here ended by a repaint).
  b->SetBounds(260, 152, 642, 0);
  b->SetBounds(260, 152, 642, 464);
  b->WaitInput(UINT64_MAX, b->InputSerial());
  EXPECT_FALSE(winsys::TimerPeriodHeld()) << "released on a screen at rest";
  Drain(*b);
  b->WaitEvent(b->Now() + 10);
  EXPECT_TRUE(winsys::TimerPeriodHeld());

  // Collapsed (the boss key) or minimised, ticks may go on but nobody sees them.
  b->SetBounds(260, 152, 642, 0);
  b->WaitEvent(b->Now() + 10);
  EXPECT_FALSE(winsys::TimerPeriodHeld()) << "released while collapsed";
  b->SetBounds(260, 152, 642, 464);
  Drain(*b);
  b->WaitEvent(b->Now() + 10);
  EXPECT_TRUE(winsys::TimerPeriodHeld());
  b->Minimize();
  Drain(*b);
  const uint64_t t0 = b->Now();
  b->WaitEvent(t0 + 30);
  EXPECT_FALSE(winsys::TimerPeriodHeld()) << "released while minimised";
  EXPECT_GE(b->Now(), t0 + 30) << "the wait still lasts until its deadline";
  b->Restore();
  Drain(*b);
  b.reset();
  EXPECT_FALSE(winsys::TimerPeriodHeld()) << "released at the end";
}
}  // namespace
