// mrwuzzel-sim: runs the real game on the headless backend from a script of timed inputs,
// writing PNG screenshots and JSON state dumps. For tests, bug reports and benchmarks.
//
// A script has one command per line: a virtual time in milliseconds since start-up, then
// the command. '#' starts a comment. The first line may be "seed N". Commands:
//   T key down NAME | T key up NAME    Left Up Right Down F12 Return Prior Next Escape P
//                                      (Escape and P also reach a focused window as presses)
//   T wheel N                          N notches of the mouse wheel, negative towards you
//   T cursor X Y                       window point   (T cursor screen X Y: screen point)
//   T mouse down [left|right|middle]   T mouse up [left|right|middle]
//   T type TEXT                        UTF-8, typed into the focused edit field
//   T backspace
//   T screenshot FILE.png              the window as shown
//   T backbuffer FILE.png              the back buffer
//   T dump FILE.json                   the game state
//   T restore                          bring a minimised window back from the task bar
//   T focus on|off                     our window holds the keyboard focus or not
//   T quit                             (with --record: the window's close button)
//   T crash                            the runner dies at once, as a killed program does
//   T view KEY                         (with --replay) a viewer's key in the replay's window:
//                                      Space Left Right Prior Next Home End Plus Minus 1 Period
// The clock runs as fast as the machine allows. Times are plain digits below 2^63 and
// must not decrease.
//
// With --record FILE the run is recorded into FILE as the real program records a game;
// with --replay FILE a recording is played again instead of a script (one beside it
// gives the times, from the recording's start, of screenshots and dumps to take) and one
// line sums it up: the last game's difficulty, level, score, lives and length, and
// "matches" or "differs at T s" (exit 0 or 1; 2 for a file that is no good). --list puts a
// line before it for each game the recording holds; --game N sums up game N and ends the
// replay where the game after it begins. A script with `view` lines watches the replay as
// a viewer in the window does (its seeks, pauses and steps; unpaced): the script's clock is
// the viewer's, which runs with the recorded one while the replay plays, stands still
// while a seek runs unseen and runs on by itself while the replay is paused (a pause the
// script leaves on ends a second after its last command).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/draw/png_file.h"
#include "platform/core/system/process.h"
#include "shell/recordings.h"
#include "state/form.h"
#include "shell/sim/state_json.h"

namespace {
struct TScriptError {
  int Line;
  std::string What;
};

const std::map<std::string, int> kKeys = {
    {"Left", VK_LEFT}, {"Up", VK_UP},         {"Right", VK_RIGHT}, {"Down", VK_DOWN},
    {"F12", VK_F12},   {"Return", VK_RETURN}, {"Prior", VK_PRIOR}, {"Next", VK_NEXT},
    {"Escape", VK_ESCAPE}, {"P", VK_P},
};

TMouseButton Button(const std::string& name, int line) {
  if (name.empty() || name == "left") return mbLeft;
  if (name == "right") return mbRight;
  if (name == "middle") return mbMiddle;
  throw TScriptError{line, "unknown mouse button '" + name + "'"};
}

int Number(std::istringstream& in, int line, const char* what) {
  long long v;
  if (!(in >> v)) throw TScriptError{line, std::string("expected ") + what};
  if (v < -1000000 || v > 1000000) throw TScriptError{line, std::string(what) + " out of range"};
  return int(v);
}

// A time is plain decimal digits (no sign) below 2^63: the run adds it to its start, and
// a later time must still compare as later.
uint64_t Time(const std::string& word, int line) {
  constexpr uint64_t kLimit = uint64_t(1) << 63;
  if (word.find_first_not_of("0123456789") != std::string::npos)
    throw TScriptError{line, "expected a time in milliseconds, got '" + word + "'"};
  uint64_t t = 0;
  for (char c : word) {
    const uint64_t digit = uint64_t(c - '0');
    if (t > (kLimit - 1 - digit) / 10)
      throw TScriptError{
          line, "time " + word + " is too large (at most " + std::to_string(kLimit - 1) + " ms)"};
    t = t * 10 + digit;
  }
  return t;
}

std::string Rest(std::istringstream& in) {
  std::string s;
  std::getline(in, s);
  size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b);
}

struct TCommand {
  uint64_t Time;
  int Line;
  std::function<void(THeadlessBackend&)> Run;
};

struct TScript {
  uint64_t Seed = 1;
  std::vector<TCommand> Commands;
  bool Views = false;  // holds viewer's keys
};

const std::map<std::string, TWindowKey> kViewKeys = {
    {"Space", wkSpace}, {"Left", wkLeft}, {"Right", wkRight}, {"Prior", wkPageUp},
    {"Next", wkPageDown}, {"Home", wkHome}, {"End", wkEnd}, {"Plus", wkPlus},
    {"Minus", wkMinus}, {"1", wkOne}, {"Period", wkPeriod},
};

// recording: "quit" closes the window as its close button does, as the recorded run must
// end the way the real program ends.
TScript Parse(std::istream& file, bool recording) {
  TScript script;
  std::string text;
  int line = 0;
  uint64_t last = 0;
  while (std::getline(file, text)) {
    ++line;
    if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream in(text);
    std::string first;
    if (!(in >> first)) continue;
    if (first == "seed") {
      if (!script.Commands.empty()) throw TScriptError{line, "seed must come before any command"};
      long long s;
      if (!(in >> s) || s < 0) throw TScriptError{line, "expected a seed number"};
      script.Seed = uint64_t(s);
      continue;
    }
    uint64_t t = Time(first, line);
    if (t < last) throw TScriptError{line, "time goes backwards"};
    last = t;
    std::string cmd;
    if (!(in >> cmd)) throw TScriptError{line, "expected a command after the time"};
    TCommand c{t, line, nullptr};
    if (cmd == "key") {
      std::string updown, name;
      in >> updown >> name;
      auto k = kKeys.find(name);
      if (k == kKeys.end()) throw TScriptError{line, "unknown key '" + name + "'"};
      int vk = k->second;
      if (updown == "down")
        c.Run = [vk](THeadlessBackend& b) { b.PressKey(vk); };
      else if (updown == "up")
        c.Run = [vk](THeadlessBackend& b) { b.ReleaseKey(vk); };
      else
        throw TScriptError{line, "expected 'key down NAME' or 'key up NAME'"};
    } else if (cmd == "cursor") {
      std::string maybe;
      std::streampos pos = in.tellg();
      in >> maybe;
      bool screen = maybe == "screen";
      if (!screen) {
        in.clear();
        in.seekg(pos);
      }
      int x = Number(in, line, "x"), y = Number(in, line, "y");
      if (screen)
        c.Run = [x, y](THeadlessBackend& b) { b.SetCursorScreen(x, y); };
      else
        c.Run = [x, y](THeadlessBackend& b) { b.SetCursorWindow(x, y); };
    } else if (cmd == "mouse") {
      std::string updown, name;
      in >> updown;
      in >> name;
      TMouseButton button = Button(name, line);
      if (updown == "down")
        c.Run = [button](THeadlessBackend& b) { b.MouseDown(button); };
      else if (updown == "up")
        c.Run = [button](THeadlessBackend& b) { b.MouseUp(button); };
      else
        throw TScriptError{line, "expected 'mouse down' or 'mouse up'"};
    } else if (cmd == "type") {
      std::string s = Rest(in);
      if (s.empty()) throw TScriptError{line, "expected a text to type"};
      c.Run = [s](THeadlessBackend& b) { b.Type(s); };
    } else if (cmd == "wheel") {
      const int n = Number(in, line, "notches");
      if (n == 0 || n < -100 || n > 100)
        throw TScriptError{line, "expected 'wheel N' with N from -100 to 100, not 0"};
      c.Run = [n](THeadlessBackend& b) { b.TurnWheel(n); };
    } else if (cmd == "backspace") {
      c.Run = [](THeadlessBackend& b) { b.TypeBackspace(); };
    } else if (cmd == "screenshot" || cmd == "backbuffer" || cmd == "dump") {
      std::string path = Rest(in);
      if (path.empty()) throw TScriptError{line, "expected a file name"};
      if (cmd == "screenshot")
        c.Run = [path](THeadlessBackend& b) { SavePng(b.Screen(), path); };
      else if (cmd == "backbuffer")
        c.Run = [path](THeadlessBackend&) { SavePng(BackBufferImage()->Bitmap, path); };
      else
        c.Run = [path](THeadlessBackend& b) {
          std::ofstream out(path, std::ios::binary);
          out << GameStateJson(b);
          if (!out) throw std::runtime_error("cannot write " + path);
        };
    } else if (cmd == "restore") {
      c.Run = [](THeadlessBackend& b) { b.RestoreFromTaskbar(); };
    } else if (cmd == "focus") {
      std::string on;
      in >> on;
      if (on != "on" && on != "off") throw TScriptError{line, "expected 'focus on' or 'focus off'"};
      bool f = on == "on";
      c.Run = [f](THeadlessBackend& b) { b.SetFocus(f); };
    } else if (cmd == "view") {
      if (recording) throw TScriptError{line, "'view' is for a replay's script"};
      std::string name;
      in >> name;
      auto k = kViewKeys.find(name);
      if (k == kViewKeys.end()) throw TScriptError{line, "unknown viewer's key '" + name + "'"};
      const TWindowKey key = k->second;
      c.Run = [key](THeadlessBackend& b) { b.PressWindowKey(key); };
      script.Views = true;
    } else if (cmd == "crash") {
      // Nothing is finished or flushed: what is on the disk stays as it is.
      c.Run = [](THeadlessBackend&) { std::_Exit(137); };
    } else if (cmd == "quit") {
      if (recording)
        c.Run = [](THeadlessBackend& b) { b.RequestClose(); };
      else
        c.Run = [](THeadlessBackend&) { Form1->Close(); };
    } else {
      throw TScriptError{line, "unknown command '" + cmd + "'"};
    }
    std::string extra;
    if (cmd != "type" && cmd != "screenshot" && cmd != "backbuffer" && cmd != "dump" &&
        (in >> extra))
      throw TScriptError{line, "unexpected '" + extra + "'"};
    script.Commands.push_back(std::move(c));
  }
  return script;
}
}  // namespace

namespace {
constexpr const char* kUsage =
    "usage: mrwuzzel-sim SCRIPT\n"
    "       mrwuzzel-sim --record FILE SCRIPT     the run recorded into FILE\n"
    "       mrwuzzel-sim --replay FILE [--list] [--game N] [SCRIPT]\n"
    "                                             FILE replayed, SCRIPT's screenshots and\n"
    "                                             dumps taken on the way; --list: a line\n"
    "                                             for each game; --game N: game N summed up\n";

// Schedules the script's commands on the backend, from the clock's start.
void Schedule(const TScript& script, THeadlessBackend* backend, uint64_t start, bool& failed,
              const std::string& path) {
  for (const TCommand& c : script.Commands) {
    backend->At(start + c.Time, [backend, &c, &failed, path] {
      try {
        c.Run(*backend);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), c.Line, e.what());
        failed = true;
        Form1->Close();
      }
    });
  }
}

bool ReadScript(const char* path, TScript& script, bool recording = false) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "mrwuzzel-sim: cannot read %s\n", path);
    return false;
  }
  try {
    script = Parse(file, recording);
  } catch (const TScriptError& e) {
    std::fprintf(stderr, "%s:%d: %s\n", path, e.Line, e.What.c_str());
    return false;
  }
  return true;
}

// TERM or INT (a hang-up comes as TERM) during a replay: noted, and acted on where the
// replay next passes a recorded wait, outside the handler.
volatile std::sig_atomic_t StopSignal = 0;
void NoteStop(int sig) { StopSignal = sig; }

// The replay's temporary folder removed, then the signal's own end of the program.
[[noreturn]] void EndBySignal(std::unique_ptr<TReplaySetup>& setup) {
  const int sig = StopSignal;
  setup.reset();
  std::fflush(stdout);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

struct TReplayArgs {
  const char* File = nullptr;
  const char* Script = nullptr;
  bool List = false;
  uint32_t Game = 0;
};

// --replay FILE [--list] [--game N] [SCRIPT], the options in any order after FILE.
bool ParseReplayArgs(int argc, char** argv, TReplayArgs& a) {
  if (argc < 3) return false;
  a.File = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--list") {
      a.List = true;
    } else if (arg == "--game" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos ||
          std::stoul(v) == 0) {
        std::fprintf(stderr, "mrwuzzel-sim: --game takes a game's number from 1 on, not '%s'\n",
                     v.c_str());
        return false;
      }
      a.Game = uint32_t(std::stoul(v));
    } else if (arg.compare(0, 2, "--") != 0 && !a.Script) {
      a.Script = argv[i];
    } else {
      return false;
    }
  }
  return true;
}

// Replays the recording as fast as the machine goes and prints the line that sums it up.
int Replay(const TReplayArgs& args) {
  TScript script;
  if (args.Script && !ReadScript(args.Script, script)) return 2;
  for (int sig : {SIGTERM, SIGINT})
    if (std::signal(sig, NoteStop) == SIG_IGN) std::signal(sig, SIG_IGN);
  std::unique_ptr<TReplaySetup> setup;
  try {
    setup = std::make_unique<TReplaySetup>(args.File);
  } catch (const EReplayFile& e) {
    std::fprintf(stderr, "mrwuzzel-sim: %s\n", e.what());
    return 2;
  }
  if (StopSignal) EndBySignal(setup);
  if (const std::string note = setup->VersionNote(); !note.empty())
    std::fprintf(stderr, "mrwuzzel-sim: %s\n", note.c_str());
  TReplayPace pace;
  if (const std::string problem = setup->ChooseGame(args.Game, pace); !problem.empty()) {
    std::fprintf(stderr, "mrwuzzel-sim: %s\n", problem.c_str());
    return 2;
  }
  // All of it shown, as fast as it goes; the viewer's keys only where the script has some.
  pace.ShowFrom = 0;
  pace.Viewer = script.Views;
  const uint64_t start = setup->Header().StartClock;
  auto owned = std::make_unique<THeadlessBackend>(start, 1);
  THeadlessBackend* output = owned.get();
  bool failed = false;
  Schedule(script, output, start, failed, args.Script ? args.Script : "");
  TReplayRunner runner(*setup, std::move(owned), pace);
  TReplayBackend* current = nullptr;
  // The script's screenshots and dumps fall due as the recorded clock passes them (the
  // viewer's time, with seeks and pauses).
  runner.OnRun = [output, &current, &setup](TReplayBackend& r) {
    current = &r;
    r.OnClock = [output, &setup](uint64_t passed) {
      if (StopSignal) EndBySignal(setup);
      output->AdvanceTo(output->Now() + passed);
    };
  };
  if (script.Views) {
    const uint64_t last = script.Commands.empty() ? 0 : script.Commands.back().Time;
    // A second on, when the paused replay has taken every key the script pressed.
    output->At(start + last + 1000, [&current] {
      if (current) current->Resume();
    });
  }
  try {
    runner.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mrwuzzel-sim: %s\n", e.what());
    return 2;
  }
  const std::string line = runner.SummaryLine(), problem = runner.Problem();
  const int code = runner.ExitCode();
  const std::vector<TGameSummary> games = runner.Games();
  runner.Finish();
  if (StopSignal) EndBySignal(setup);
  if (!problem.empty()) {
    std::fprintf(stderr, "mrwuzzel-sim: %s\n", problem.c_str());
    return 2;
  }
  if (args.List)
    for (size_t i = 0; i < games.size(); ++i)
      std::printf("game %zu: %s%s\n", i + 1, GameLine(games[i]).c_str(),
                  games[i].Ended ? "" : ", not over");
  std::printf("%s\n", line.c_str());
  if (const std::string note = setup->EndNote(); !note.empty())
    std::fprintf(stderr, "mrwuzzel-sim: %s\n", note.c_str());
  return failed ? 2 : code;
}
}  // namespace

int main(int argc, char** argv) {
  OpenStandardStreams();
  IgnoreBrokenPipes();
  EndOnHangUp();
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--replay") {
    TReplayArgs args;
    if (!ParseReplayArgs(argc, argv, args)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return Replay(args);
  }
  const bool record = first == "--record" && argc == 4;
  if (argc != 2 && !record) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* scriptPath = record ? argv[3] : argv[1];
  TScript script;
  if (!ReadScript(scriptPath, script, record)) return 2;

  auto owned = std::make_unique<THeadlessBackend>(3'600'000, script.Seed);
  THeadlessBackend* backend = owned.get();
  const uint64_t start = backend->Now();
  bool failed = false;
  Schedule(script, backend, start, failed, scriptPath);
  std::unique_ptr<TBackend> top = std::move(owned);
  TRecordingBackend* recorder = nullptr;
  if (record) {
    try {
      auto r = StartRecording(std::move(top), argv[2], false);
      recorder = r.get();
      top = std::move(r);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mrwuzzel-sim: %s\n", e.what());
      return 2;
    }
  }
  Application.Initialize(std::move(top));
  Application.CreateForm(Form1);
  uint64_t end = start + (script.Commands.empty() ? 0 : script.Commands.back().Time);
  if (recorder) {
    // Recorded as the real program runs: the event loop until the window closes, which a
    // replay's loop does too.
    backend->At(end, [backend] { backend->RequestClose(); });
    Application.Run();
    EndRecording(*recorder);
  } else {
    Application.RunUntil(end);
  }
  Application.Shutdown();
  return failed ? 1 : 0;
}
