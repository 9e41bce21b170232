// The SDL backend: start-up, the clock, the event pump and error boxes.
//
// One thread does everything. The toolkit drains PollEvent, runs what is due and then
// sleeps in WaitEvent until the next timer deadline. On X11 that sleep is one poll() on
// SDL's connection, our input connection and a pipe the TERM and INT handlers write to;
// SDL reads its connection only when something came (its own wait reads it several
// times around every sleep). Keys are not events here: the game polls them
// (x11_input.cpp).
#include "platform/backends/sdl/sdl_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/backends/sdl/startup_notice.h"
#include "platform/core/system/cp1252.h"
#include "platform/core/system/messages.h"
#include "platform/core/system/process.h"

namespace {

// More notches than a wheel turns between two passes of the event loop.
constexpr int kMaxWheelNotches = 100;

uint64_t ClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

uint64_t SplitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// TERM and INT: SDL's handlers only note them for its next pump, which a poll() with a
// long timeout would not reach. Ours also write a byte to a pipe the wait sleeps on.
int SignalPipe[2] = {-1, -1};
struct sigaction SdlHandlers[2];
const int kSignals[2] = {SIGINT, SIGTERM};

void OnSignal(int sig) {
  int saved = errno;
  if (SignalPipe[1] >= 0) (void)!write(SignalPipe[1], "s", 1);
  for (int i = 0; i < 2; ++i)
    if (kSignals[i] == sig && SdlHandlers[i].sa_handler != SIG_DFL &&
        SdlHandlers[i].sa_handler != SIG_IGN)
      SdlHandlers[i].sa_handler(sig);
  errno = saved;
}

bool Watching[2] = {false, false};

// SDL's queue takes in no window-system event the backend does not read: with every
// X event in the queue, each Expose (which SDL merges with the one queued before)
// searched it all, and 200,000 of them sent by another client took minutes. The
// window's destruction is noted here, in the order the server sent it, so that the
// failures of requests made after it (read in the same pump) are known for what they are.
int SDLCALL KeepWantedEvents(void*, SDL_Event* e) {
  if (e->type != SDL_SYSWMEVENT) return 1;
  X11WindowLost(e);
  return X11EventWanted(*e);
}

// Another client destroyed the window: nothing more can be shown, and every request on
// it fails. Leave at once with one line of our own, as for a lost display.
[[noreturn]] void LeaveForLostWindow() {
  std::fprintf(stderr, "%s\n",
               Tr("mrwuzzel: another program destroyed the game's window; the game has to stop"));
  _exit(1);
}

void WatchSignals() {
  if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int i = 0; i < 2; ++i) {
    if (Watching[i]) continue;
    struct sigaction old {};
    sigaction(kSignals[i], nullptr, &old);
    // Only where SDL put its handler: the default ends the process at once anyway.
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN)
      continue;
    SdlHandlers[i] = old;
    struct sigaction ours = old;
    ours.sa_handler = OnSignal;
    sigaction(kSignals[i], &ours, nullptr);
    Watching[i] = true;
  }
}

// SDL's own handlers back where they were, so SDL_Quit finds and removes them.
void UnwatchSignals() {
  for (int i = 0; i < 2; ++i) {
    if (!Watching[i]) continue;
    Watching[i] = false;
    struct sigaction now {};
    sigaction(kSignals[i], nullptr, &now);
    if (now.sa_handler == OnSignal) sigaction(kSignals[i], &SdlHandlers[i], nullptr);
  }
}

}  // namespace

TSdlSession::TSdlSession() {
  // The window shows a software surface; without this SDL may back it with OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Closing the one window is a request the program answers (its close handler runs,
  // a long sequence may finish first), not a second quit event.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // One window pixel is one screen pixel, whatever the desktop scale.
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
  // A program in a small window has no business keeping the screen saver off or
  // turning off the desktop's compositor.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

  AvoidSessionBusLaunch();
  // Video and audio here; the game controller subsystem comes with TSdlGamepad. While
  // no controller is plugged in, SDL's event wait still sleeps; while one is, it polls.
  std::string why;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked || !*asked) {
    // Only the display servers the environment names. SDL would go on to others: to
    // its "offscreen" driver, where the game would run unseen, and the Wayland library
    // would add its own complaint to ours.
    std::string drivers;
    if (std::getenv("DISPLAY")) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) why = Tr("no display found");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (why.empty() && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) why = SDL_GetError();
  if (!why.empty()) {
    const char* display = std::getenv("DISPLAY");
    std::string hint = display && *display ? TrFormat("DISPLAY is {1}", {display})
                                           : std::string(Tr("is DISPLAY set?"));
    SDL_Quit();
    throw std::runtime_error(TrFormat("cannot open a display: {1} ({2})", {why, hint}));
  }
  // Audio comes up later, off the start-up path (TSdlAudio).
}

TSdlSession::~TSdlSession() { SDL_Quit(); }

TSdlBackend::TSdlBackend() {
  // SDL turns text input on at start-up; typed text is wanted only while the edit
  // field is enabled and focused.
  SDL_StopTextInput();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "x11") {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(KeepWantedEvents, nullptr);
    FRawButtons = true;
  }
  WatchSignals();
  bool refused = false;
  FStartupId = TakeStartupId(refused);
  if (refused)
    std::fprintf(stderr, "%s\n",
                 Tr("mrwuzzel: DESKTOP_STARTUP_ID holds bytes a start-up notice cannot carry; "
                    "it is left out"));
  FStartupPending = !FStartupId.empty();
}

TSdlBackend::~TSdlBackend() {
  UnwatchSignals();
  if (FWaitSet >= 0) close(FWaitSet);
  FImage.Release();  // made for the window, on SDL's connection
  X11UnwatchWindow();
  if (FWindow) SDL_DestroyWindow(FWindow);
  SDL_SetEventFilter(nullptr, nullptr);
}

uint64_t TSdlBackend::Now() {
  // Uptime-like, as GetTickCount is: the game measures its first intervals from zero
  // timestamps and expects them to be long overdue. SDL's ticks start at 0 on init.
  return ClockNs(CLOCK_MONOTONIC) / 1'000'000u;
}

uint64_t TSdlBackend::RandomSeed() {
  return SplitMix64(ClockNs(CLOCK_REALTIME) ^ SplitMix64(ClockNs(CLOCK_MONOTONIC)) ^
                    uint64_t(getpid()));
}

void TSdlBackend::Push(TBackendEvent e) {
  // Back-to-back repaints or close requests (SHOWN then EXPOSED, say) mean one.
  if (!FPending.empty() && FPending.back().Kind == e.Kind &&
      (e.Kind == TBackendEvent::Expose || e.Kind == TBackendEvent::CloseRequest))
    return;
  // Of moves in a row only the last place counts (an Alt+drag sends a stream of them).
  if (!FPending.empty() && FPending.back().Kind == TBackendEvent::Moved &&
      e.Kind == TBackendEvent::Moved) {
    FPending.back() = std::move(e);
    return;
  }
  FPending.push_back(std::move(e));
}

void TSdlBackend::Translate(const SDL_Event& s) {
  if (FGamepad.OnEvent(s)) return;
  TBackendEvent e;
  switch (s.type) {
    case SDL_SYSWMEVENT: {
      if (X11WindowLost(&s)) return;  // reported once the pump is done
      if (X11IsFocusChange(s)) {
        FInput.KeysStale();
        FPumpAgainAt = Now() + 250;
      }
      if (X11FrameAsksRepaint(s)) {
        FPresentAll = true;
        e.Kind = TBackendEvent::Expose;
        Push(std::move(e));
        return;
      }
      if (!FRawButtons) return;
      TRawButton b;
      if (!X11ButtonOf(s, b)) return;
      if (b.Button == 4 || b.Button == 5) {
        // The wheel's notches, one press each (4 away from the user); the release says
        // nothing more.
        if (!b.Pressed) return;
        e.Kind = TBackendEvent::Wheel;
        e.Y = b.Button == 4 ? 1 : -1;
        break;
      }
      if (b.Button == 1)
        e.Button = mbLeft;
      else if (b.Button == 2)
        e.Button = mbMiddle;
      else if (b.Button == 3)
        e.Button = mbRight;
      else
        return;  // sideways wheel and side buttons: the game knows three
      e.Kind = b.Pressed ? TBackendEvent::MouseDown : TBackendEvent::MouseUp;
      e.X = b.X;
      e.Y = b.Y;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (FRawButtons) return;  // taken from the server's events above
      switch (s.button.button) {
        case SDL_BUTTON_LEFT: e.Button = mbLeft; break;
        case SDL_BUTTON_RIGHT: e.Button = mbRight; break;
        case SDL_BUTTON_MIDDLE: e.Button = mbMiddle; break;
        default: return;  // side buttons: the game knows three
      }
      e.Kind = s.type == SDL_MOUSEBUTTONDOWN ? TBackendEvent::MouseDown : TBackendEvent::MouseUp;
      e.X = s.button.x;
      e.Y = s.button.y;
      break;
    case SDL_MOUSEWHEEL:
      if (FRawButtons || s.wheel.y == 0) return;  // taken from the server's events above
      e.Kind = TBackendEvent::Wheel;
      e.Y = std::clamp(s.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -s.wheel.y : s.wheel.y,
                       -kMaxWheelNotches, kMaxWheelNotches);
      break;
    case SDL_TEXTINPUT:
      e.Kind = TBackendEvent::TextInput;
      e.Text = s.text.text;
      break;
    case SDL_KEYDOWN:
      if (FReportKeys) NoteKeyPress(s.key);
      // The desktop's fullscreen keys and the pause keys, only as keys of our window.
      // Backspace comes only as a key; every other key is polled, never taken here.
      if (!s.key.repeat && (s.key.keysym.sym == SDLK_F11 ||
                            (s.key.keysym.sym == SDLK_RETURN && (s.key.keysym.mod & KMOD_ALT)))) {
        e.Kind = TBackendEvent::ToggleFullscreen;
        break;
      }
      if (!s.key.repeat && !(s.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) &&
          (s.key.keysym.sym == SDLK_ESCAPE || s.key.keysym.sym == SDLK_p)) {
        e.Kind = TBackendEvent::KeyPress;
        e.X = s.key.keysym.sym == SDLK_ESCAPE ? VK_ESCAPE : VK_P;
        break;
      }
      if (s.key.keysym.sym != SDLK_BACKSPACE || !SDL_IsTextInputActive()) return;
      e.Kind = TBackendEvent::Backspace;
      break;
    case SDL_MOUSEMOTION:
      // Also a warp into or inside our window, which makes no raw motion.
      FInput.CursorStale();
      return;
    case SDL_WINDOWEVENT:
      switch (s.window.event) {
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: FInput.CursorStale(); return;
        case SDL_WINDOWEVENT_MOVED:
          // From the server's ConfigureNotify: the window moved, also inside a window
          // manager's frame. The form's place follows where it stands now, asked of the
          // server: SDL's figure may count a new frame's place twice (after F12 hid
          // the window and showed it again).
          FInput.CursorStale();
          e.Kind = TBackendEvent::Moved;
          e.X = s.window.data1;
          e.Y = s.window.data2;
          X11WindowPlace(FWindow, e.X, e.Y);
          FPlace = {e.X, e.Y};
          Push(std::move(e));
          return;
        default: break;
      }
      if (s.window.event == SDL_WINDOWEVENT_SHOWN) {
        FInput.KeysStale();
        FInput.CursorStale();
      }
      if (s.window.event == SDL_WINDOWEVENT_SHOWN || s.window.event == SDL_WINDOWEVENT_EXPOSED ||
          s.window.event == SDL_WINDOWEVENT_RESTORED ||
          s.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        FPresentAll = true;
      switch (s.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED: e.Kind = TBackendEvent::Expose; break;
        case SDL_WINDOWEVENT_MINIMIZED: e.Kind = TBackendEvent::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED: e.Kind = TBackendEvent::Restored; break;
        case SDL_WINDOWEVENT_CLOSE: e.Kind = TBackendEvent::CloseRequest; break;
        default: return;
      }
      break;
    case SDL_QUIT:  // also Ctrl+C or a TERM signal: the program closes as from its window
      e.Kind = TBackendEvent::CloseRequest;
      break;
    default: return;
  }
  Push(std::move(e));
}

void TSdlBackend::NoteKeyPress(const SDL_KeyboardEvent& k) {
  // With Ctrl, Alt or the logo key held it is a shortcut of the desktop's, not ours.
  if (k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
  TWindowKey key;
  bool repeats = true;  // a held key goes on acting (seeking, stepping), except toggles
  switch (k.keysym.sym) {
    case SDLK_SPACE: key = wkSpace, repeats = false; break;
    case SDLK_LEFT: key = wkLeft; break;
    case SDLK_RIGHT: key = wkRight; break;
    case SDLK_PAGEUP: key = wkPageUp; break;
    case SDLK_PAGEDOWN: key = wkPageDown; break;
    case SDLK_HOME: key = wkHome, repeats = false; break;
    case SDLK_END: key = wkEnd, repeats = false; break;
    // '+' is a key of its own on some layouts and Shift+'=' on others.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: key = wkPlus; break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: key = wkMinus; break;
    case SDLK_1:
    case SDLK_KP_1: key = wkOne, repeats = false; break;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD: key = wkPeriod; break;
    default: return;
  }
  if (k.repeat && !repeats) return;
  // Nobody presses faster than a replay takes them; a flood from another client is cut.
  if (FKeyPresses.size() < 64) FKeyPresses.push_back(key);
}

bool TSdlBackend::TakeKeyPress(TWindowKey& key) {
  if (FKeyPresses.empty()) return false;
  key = FKeyPresses.front();
  FKeyPresses.pop_front();
  return true;
}

void TSdlBackend::Pump() {
  SDL_PumpEvents();
  SDL_Event s;
  while (SDL_PeepEvents(&s, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Translate(s);
  if (X11WindowLost()) LeaveForLostWindow();
}

bool TSdlBackend::TakeArrived(const pollfd* seen) {
  pollfd fds[3] = {
      {FConnection.Fd, POLLIN, 0}, {FInput.Fd(), POLLIN, 0}, {SignalPipe[0], POLLIN, 0}};
  if (seen)
    std::copy(seen, seen + 3, fds);
  else
    poll(fds, 3, 0);
  if ((!seen && FInput.HasQueued()) || (fds[1].revents & POLLIN)) FInput.Drain();
  FInput.Looked();
  bool signalled = fds[2].revents & POLLIN;
  if (signalled) {
    char buf[64];
    while (read(SignalPipe[0], buf, sizeof buf) > 0) {}
  }
  const uint64_t now = Now();
  const bool due = FPumpAgainAt != 0 && now >= FPumpAgainAt;
  // Typed text may come through an input method that talks to SDL over another
  // channel: while it is wanted, SDL pumps on every pass, as it always did. The same
  // for game controllers, whose devices are not on the X connection at all: while one
  // is attached, and once in a while to notice one being plugged in.
  const bool controllers = FGamepad.Attached() || now >= FNextControllerLook;
  if (controllers) FNextControllerLook = now + kControllerLookMs;
  if (signalled || due || FTextInput || controllers ||
      (!seen && X11HasQueuedEvents(FConnection.Display)) ||
      (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (due) FPumpAgainAt = 0;
    Pump();
    return true;
  }
  // Other threads may have queued events (audio devices coming and going).
  SDL_Event s;
  while (SDL_PeepEvents(&s, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Translate(s);
  return false;
}

bool TSdlBackend::PollEvent(TBackendEvent& e) {
  if (FPending.empty()) {
    SDL_Event s;
    if (FSleepOnConnection) {
      // The wait has just taken in what arrived, SDL's queue included: within the same
      // millisecond the tick saves a round of reads.
      if (FTakenAt == 0 || FTakenAt != Now()) TakeArrived();
      FTakenAt = 0;
    } else if (FJustPumped) {
      // WaitEvent has just taken in what the server sent: SDL's queue is enough, and
      // the idle tick saves a round of reads.
      FJustPumped = false;
      while (SDL_PeepEvents(&s, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Translate(s);
    } else {
      while (SDL_PollEvent(&s)) Translate(s);
    }
  }
  if (FPending.empty()) return false;
  e = std::move(FPending.front());
  FPending.pop_front();
  return true;
}

void TSdlBackend::SleepOn(pollfd* fds, int timeout) {
  static_assert(EPOLLIN == POLLIN && EPOLLERR == POLLERR && EPOLLHUP == POLLHUP);
  // The set is made at the first wait, and anew should a descriptor ever change.
  if (FWaitSet >= 0 && !std::equal(FWaitSetFds, FWaitSetFds + 3, fds,
                                   [](int f, const pollfd& p) { return f == p.fd; })) {
    close(FWaitSet);
    FWaitSet = -1;
  }
  if (FWaitSet < 0) {
    FWaitSet = epoll_create1(EPOLL_CLOEXEC);
    for (int i = 0; FWaitSet >= 0 && i < 3; ++i) {
      FWaitSetFds[i] = fds[i].fd;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u32 = uint32_t(i);
      if (fds[i].fd >= 0 && epoll_ctl(FWaitSet, EPOLL_CTL_ADD, fds[i].fd, &ev) != 0) {
        close(FWaitSet);
        FWaitSet = -1;
      }
    }
  }
  if (FWaitSet < 0) {  // no epoll to be had: poll() does the same
    poll(fds, 3, timeout);
    return;
  }
  epoll_event ready[3];
  const int n = epoll_wait(FWaitSet, ready, 3, timeout);
  if (n < 0) {  // a signal came (its byte may be in the pipe now): one look at all
    poll(fds, 3, 0);
    return;
  }
  for (int i = 0; i < 3; ++i) fds[i].revents = 0;
  for (int i = 0; i < n; ++i)
    if (ready[i].data.u32 < 3) fds[ready[i].data.u32].revents = short(ready[i].events);
}

void TSdlBackend::WaitEvent(uint64_t deadline) { Wait(deadline, false, 0); }

void TSdlBackend::WaitInput(uint64_t deadline, uint64_t serial) { Wait(deadline, true, serial); }

void TSdlBackend::Wait(uint64_t deadline, bool onInput, uint64_t serial) {
  while (FPending.empty()) {
    if (onInput && FInput.Serial() != serial) return;
    uint64_t now = Now();
    if (now >= deadline) return;
    if (FSleepOnConnection) {
      uint64_t until = deadline;
      if (FPumpAgainAt != 0) until = std::min(until, std::max(FPumpAgainAt, now));
      const uint64_t close = FAudio.CloseDue();
      if (close != UINT64_MAX)
        until = std::min(until, now + (close > SDL_GetTicks64() ? close - SDL_GetTicks64() : 0));
      uint64_t left = until - now;
      int timeout = left > (1u << 30) ? (1 << 30) : int(left);
      // See TakeArrived.
      if (FTextInput || FGamepad.Attached()) timeout = std::min(timeout, 24);
      timeout =
          std::min<int>(timeout, int(FNextControllerLook > now ? FNextControllerLook - now : 0));
      pollfd fds[3] = {
          {FConnection.Fd, POLLIN, 0}, {FInput.Fd(), POLLIN, 0}, {SignalPipe[0], POLLIN, 0}};
      // Xlib may hold events it has read already; otherwise what the poll saw is all
      // there is.
      if (X11HasQueuedEvents(FConnection.Display) || FInput.HasQueued()) {
        TakeArrived();
      } else {
        SleepOn(fds, timeout);
        TakeArrived(fds);
      }
      FTakenAt = Now();
      FAudio.CloseIfSilent();
      continue;
    }
    uint64_t left = deadline - now;
    int timeout = left > (1u << 30) ? (1 << 30) : int(left);
    const uint64_t close = FAudio.CloseDue();
    if (close != UINT64_MAX)
      timeout = int(std::min<int64_t>(
          timeout, close > SDL_GetTicks64() ? int64_t(close - SDL_GetTicks64()) : 0));
    FAudio.CloseIfSilent();
    SDL_Event s;
    if (SDL_WaitEventTimeout(&s, timeout)) {
      Translate(s);  // mouse motion and the like are taken and the wait goes on
    } else if (Now() == now) {
      SDL_Delay(1);  // SDL refused to wait at all: still never spin
    }
    // SDL read the connection when the wait began and whenever it woke; a wait that
    // timed out saw nothing arrive. The next PollEvent need not read it again.
    FJustPumped = true;
  }
}

void TSdlBackend::Sleep(uint32_t ms) { SDL_Delay(ms); }

void TSdlBackend::SetTextInput(bool on) {
  FTextInput = on;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void TSdlBackend::ShowError(const std::string& message) {
  // None for unattended runs (tests under Xvfb), where nobody would ever close it. The
  // message is on stderr either way.
  if (std::getenv("MRWUZZEL_NO_MESSAGE_BOX") != nullptr) return;
  std::string text = Utf8FromMessage(message);
  // The game's window comes first; a message of start-up waits for it. One at a time:
  // while a box is up (or a message waits), later ones are only on stderr.
  if (!FWindow) {
    if (FPendingError.empty()) FPendingError = text;
    return;
  }
  if (FPendingError.empty()) FErrorBox.Show(kProgramName, text);
}

void TSdlBackend::ShowPendingError() {
  if (FPendingError.empty()) return;
  FErrorBox.Show(kProgramName, FPendingError);
  FPendingError.clear();
}
