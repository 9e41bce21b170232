// A probe of the SDL backend for the end-to-end tests: opens a window through
// CreateWindowBackend and reports, one line each, what the backend sees.
//
//   keys_probe [--window] [--title T] [--seconds N] [--until KEY] [--commands]
//   keys_probe --sound
//
// Lines on stdout (flushed at once):
//   ready                        the window is open and painted
//   KEY down | KEY up            a polled key changed state (KeyDown), KEY one of
//                                RETURN PRIOR NEXT LEFT UP RIGHT DOWN F12
//   focus on | focus off         HasFocus changed
//   cursor X Y                   CursorPos changed (screen coordinates)
//   event Expose | Minimized | Restored | CloseRequest | Backspace
//   event MouseDown X Y BUTTON | event MouseUp X Y BUTTON   (window coordinates)
//   event TextInput TEXT
//   ok COMMAND                   a command from stdin ran
//
// --window opens the game's window: borderless 642 x 460 at (260, 152), titled
// "mr. Wuzzel" unless --title says otherwise; without it a small one, 200 x 100 at
// (40, 40), "keys probe". The window shows a pattern whose pixel (x, y) is
// PatternPixel(x, y), so a test can check what reached the screen.
// --seconds N is the time limit (10 unless given). --until KEY ends the probe (exit 0)
// once KEY was seen down and up again, and reaching the time limit first fails it
// (exit 1); without it reaching the time limit is a success. A close request ends it
// with exit 0.
// --commands reads commands from stdin, one a line:
//   bounds X Y W H     SetBounds (H 0 collapses); the pattern follows the new size
//   paint X Y W H RRGGBB   fills the rectangle and presents only it
//   minimize | restore | textinput on | textinput off
//   sync               takes pending events first, so all input sent before is reported
//   quit
// --sound opens no window: it plays silent waves on the backend's voice and reports
// what stays queued (SoundCheck below).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/seam/window_backend.h"
#include "platform/backends/sdl/sdl_backend.h"

namespace {

struct TKeyName {
  int Vk;
  const char* Name;
};
const TKeyName Keys[] = {
    {VK_RETURN, "RETURN"}, {VK_PRIOR, "PRIOR"}, {VK_NEXT, "NEXT"}, {VK_LEFT, "LEFT"},
    {VK_UP, "UP"},         {VK_RIGHT, "RIGHT"}, {VK_DOWN, "DOWN"}, {VK_F12, "F12"},
};
constexpr int KeyCount = sizeof Keys / sizeof Keys[0];

const char* ButtonName(TMouseButton b) {
  switch (b) {
    case mbLeft: return "left";
    case mbRight: return "right";
    case mbMiddle: return "middle";
  }
  return "?";
}

// The test scripts compute the same function.
uint32_t PatternPixel(int x, int y) {
  return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | uint32_t((x + y) & 0xFF);
}

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct TProbe {
  TBackend& B;
  TSurface Form;
  int X = 40, Y = 40, W = 200, H = 100;
  bool Quit = false;
  bool Down[KeyCount] = {};
  bool Focus = false;
  TPoint Cursor;
  bool CursorKnown = false;
  int UntilKey = -1;  // index into Keys
  bool UntilSeenDown = false;
  std::string StdinBuffer;
  bool StdinOpen = false;

  explicit TProbe(TBackend& b) : B(b) {}

  void PaintPattern() {
    Form.Width = W;
    Form.Height = H;
    Form.Pixels.assign(size_t(W) * size_t(H > 0 ? H : 0), 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        Form.Pixels[size_t(y) * size_t(W) + size_t(x)] = PatternPixel(x, y);
  }

  void Handle(const TBackendEvent& e) {
    switch (e.Kind) {
      case TBackendEvent::Expose:
        Say("event Expose");
        B.Present(Form, {0, 0, Form.Width, Form.Height});
        break;
      case TBackendEvent::Minimized: Say("event Minimized"); break;
      case TBackendEvent::Restored: Say("event Restored"); break;
      case TBackendEvent::ToggleFullscreen: Say("event ToggleFullscreen"); break;
      case TBackendEvent::Moved:
        Say("event Moved " + std::to_string(e.X) + " " + std::to_string(e.Y));
        break;
      case TBackendEvent::Backspace: Say("event Backspace"); break;
      case TBackendEvent::CloseRequest:
        Say("event CloseRequest");
        Quit = true;
        break;
      case TBackendEvent::MouseDown:
      case TBackendEvent::MouseUp:
        Say(std::string("event ") +
            (e.Kind == TBackendEvent::MouseDown ? "MouseDown " : "MouseUp ") + std::to_string(e.X) +
            " " + std::to_string(e.Y) + " " + ButtonName(e.Button));
        break;
      case TBackendEvent::TextInput: Say("event TextInput " + e.Text); break;
      case TBackendEvent::Wheel: Say("event Wheel " + std::to_string(e.Y)); break;
      case TBackendEvent::KeyPress: Say("event KeyPress " + std::to_string(e.X)); break;
      case TBackendEvent::None: break;
    }
  }

  void PumpEvents() {
    TBackendEvent e;
    while (!Quit && B.PollEvent(e)) Handle(e);
  }

  void PollState() {
    for (int i = 0; i < KeyCount; ++i) {
      bool d = B.KeyDown(Keys[i].Vk);
      if (d == Down[i]) continue;
      Down[i] = d;
      Say(std::string(Keys[i].Name) + (d ? " down" : " up"));
      if (i != UntilKey) continue;
      if (d) UntilSeenDown = true;
      if (!d && UntilSeenDown) Quit = true;
    }
    bool f = B.HasFocus();
    if (f != Focus) {
      Focus = f;
      Say(f ? "focus on" : "focus off");
    }
    TPoint c = B.CursorPos();
    if (!CursorKnown || c.X != Cursor.X || c.Y != Cursor.Y) {
      Cursor = c;
      CursorKnown = true;
      Say("cursor " + std::to_string(c.X) + " " + std::to_string(c.Y));
    }
  }

  void Command(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "bounds") {
      int x, y, w, h;
      if (!(in >> x >> y >> w >> h)) return Say("error " + line);
      X = x, Y = y, W = w, H = h;
      PaintPattern();  // the form's surface takes the new size before the window, as in the toolkit
      B.SetBounds(x, y, w, h);
    } else if (word == "paint") {
      int x, y, w, h;
      std::string hex;
      if (!(in >> x >> y >> w >> h >> hex)) return Say("error " + line);
      uint32_t c = uint32_t(std::strtoul(hex.c_str(), nullptr, 16)) & 0xFFFFFFu;
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
          if (xx >= 0 && yy >= 0 && xx < Form.Width && yy < Form.Height)
            Form.Pixels[size_t(yy) * size_t(Form.Width) + size_t(xx)] = c;
      B.Present(Form, {x, y, w, h});
    } else if (word == "minimize") {
      B.Minimize();
    } else if (word == "restore") {
      B.Restore();
    } else if (word == "textinput") {
      in >> word;
      B.SetTextInput(word == "on");
    } else if (word == "sync") {
      PumpEvents();
      PollState();
    } else if (word == "quit") {
      Quit = true;
    } else {
      return Say("error " + line);
    }
    Say("ok " + line);
  }

  void ReadCommands() {
    if (!StdinOpen) return;
    pollfd p{0, POLLIN, 0};
    while (!Quit && poll(&p, 1, 0) > 0) {
      char buf[512];
      ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) {
        StdinOpen = false;  // the script closed its end: nothing more to do
        return;
      }
      StdinBuffer.append(buf, size_t(n));
      size_t nl;
      while (!Quit && (nl = StdinBuffer.find('\n')) != std::string::npos) {
        std::string line = StdinBuffer.substr(0, nl);
        StdinBuffer.erase(0, nl + 1);
        if (!line.empty()) Command(line);
      }
    }
  }
};

// A silent WAVE file of the given format, as a resource would hold it.
std::vector<uint8_t> SilentWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
  uint32_t block = uint32_t(channels) * bits / 8, data = frames * block;
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    w.push_back(uint8_t(v));
    w.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF"), u32(36 + data), tag("WAVE");
  tag("fmt "), u32(16), u16(1), u16(channels), u32(rate), u32(rate * block), u16(uint16_t(block)),
      u16(bits);
  tag("data"), u32(data);
  w.insert(w.end(), data, bits == 8 ? 0x80 : 0x00);
  return w;
}

// --sound: the voice on its own, no window. Prints "sound device yes|no", then after
// each request "sound STEP BYTES", the bytes then waiting in the queue (8-bit mono at
// 11025 Hz; the device may already have taken a little).
int SoundCheck() {
  SDL_InitSubSystem(SDL_INIT_AUDIO);  // may fail: the voice falls back on its own
  {
    TSdlAudio audio;
    Say(std::string("sound device ") + (audio.HasDevice() ? "yes" : "no"));
    auto report = [&](const char* step) {
      Say(std::string("sound ") + step + " " + std::to_string(audio.QueuedBytes()));
    };
    std::vector<uint8_t> a = SilentWave(11025, 1, 8, 20000);
    std::vector<uint8_t> b = SilentWave(11025, 1, 8, 10000);
    std::vector<uint8_t> c = SilentWave(22050, 2, 16, 40000);
    std::vector<uint8_t> broken(a.begin(), a.begin() + 40);
    broken[8] = 'X';  // not a WAVE any more
    audio.Play(a.data(), a.size());
    report("first");
    audio.Play(b.data(), b.size());
    report("second");
    audio.Play(c.data(), c.size());
    report("converted");
    audio.Play(broken.data(), broken.size());
    report("broken");
    audio.Play(a.data(), a.size());
    report("again");
    audio.Stop();
    report("stopped");
    // The same memory with a new wave in it: now 22050 Hz, so half the bytes.
    std::vector<uint8_t> a2 = SilentWave(22050, 1, 8, 20000);
    std::copy(a2.begin(), a2.end(), a.begin());
    audio.Play(a.data(), a.size());
    report("rewritten");
  }
  SDL_Quit();
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: keys_probe [--window] [--title T] [--seconds N] [--until KEY] "
               "[--commands]\n"
               "       keys_probe --sound\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool gameWindow = false, commands = false, sound = false;
  std::string title;
  double seconds = 10;
  std::string until;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--window")
      gameWindow = true;
    else if (a == "--commands")
      commands = true;
    else if (a == "--sound")
      sound = true;
    else if (a == "--title" && i + 1 < argc)
      title = argv[++i];
    else if (a == "--seconds" && i + 1 < argc)
      seconds = std::atof(argv[++i]);
    else if (a == "--until" && i + 1 < argc)
      until = argv[++i];
    else
      return Usage();
  }

  if (sound) return SoundCheck();

  std::unique_ptr<TBackend> backend;
  try {
    backend = CreateWindowBackend();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keys_probe: %s\n", e.what());
    return 1;
  }
  TProbe probe(*backend);
  if (!until.empty()) {
    for (int i = 0; i < KeyCount; ++i)
      if (until == Keys[i].Name) probe.UntilKey = i;
    if (probe.UntilKey < 0) return Usage();
  }
  if (title.empty()) title = gameWindow ? "mr. Wuzzel" : "keys probe";
  if (gameWindow) {
    probe.X = 260, probe.Y = 152, probe.W = 642, probe.H = 460;
  }
  probe.StdinOpen = commands;
  probe.PaintPattern();
  // An amber square on a black ring: the ring must come out transparent.
  TSurface icon;
  icon.Width = icon.Height = 16;
  icon.Pixels.assign(16 * 16, 0);
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 15; ++x) icon.Pixels[size_t(y) * 16 + size_t(x)] = 0x00FFCC00;
  try {
    backend->OpenWindow(title, icon, probe.X, probe.Y, probe.W, probe.H);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keys_probe: %s\n", e.what());
    return 1;
  }
  backend->Present(probe.Form, {0, 0, probe.W, probe.H});
  Say("ready");

  const uint64_t end = backend->Now() + uint64_t(seconds * 1000);
  while (!probe.Quit && backend->Now() < end) {
    probe.PumpEvents();
    if (!probe.Quit) probe.PollState();
    if (!probe.Quit) probe.ReadCommands();
    if (!probe.Quit) backend->WaitEvent(std::min(backend->Now() + 5, end));
  }
  if (!probe.Quit && probe.UntilKey >= 0) {
    Say(std::string("timeout: ") + Keys[probe.UntilKey].Name + " was not seen down and up");
    return 1;
  }
  return 0;
}
