// The command line. Options take their value as the next argument or after "=";
// anything the program does not know is an error, so a typo is never silently ignored.
#include "shell/options.h"

#include <cstring>

#include "platform/core/system/messages.h"

#ifndef MRWUZZEL_VERSION
#error "MRWUZZEL_VERSION comes from the build (the project's version)"
#endif

namespace {
// The one place the program's own name and its texts about the command line live.
constexpr const char* kPrefix = "mrwuzzel: ";

// Exactly one character counts, so "3" gives '3' - '0' = 3 while "03", "3 " and an empty text
// fail. On failure scale keeps the value it had.
bool ParseScale(const std::string& text, int& scale) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '4') return false;
  scale = text[0] - '0';
  return true;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// A pace from a quarter to 16 times the recorded one, as plain digits with one point.
bool ParseSpeed(const std::string& text, double& speed) {
  // Leaves only digits with at most one point between them: ".5", "2.", "1.2.3", signs and
  // exponents all fail. A text without a point passes the find/rfind test because both return
  // npos.
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find('.') != text.rfind('.') || text.front() == '.' || text.back() == '.')
    return false;
  // scale stays 0 until the point is met and then holds the weight of the latest decimal digit.
  // "12.5" goes 1, 12, then the point sets scale to 1, and the 5 is added at weight 0.1, giving
  // 12.5.
  double v = 0, scale = 0;
  for (char c : text) {
    if (c == '.') {
      scale = 1;
      continue;
    }
    if (scale > 0) {
      scale /= 10;
      v += (c - '0') * scale;
    } else {
      v = v * 10 + (c - '0');
    }
  }
  // Both ends of the range are allowed. speed is written only after this test, so a refused text
  // leaves the caller's value alone.
  if (v < 0.25 || v > 16) return false;
  speed = v;
  return true;
}
// A game's number: plain digits, 1 and up.
bool ParseGame(const std::string& text, uint32_t& game) {
  // Six digits at most keep the value at or below 999999, so std::stoul cannot throw here and the
  // cast to uint32_t loses nothing.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long v = std::stoul(text);
  // Zero must not be typed in: in TCommandLine::Game it means the last game. Whether the recording
  // holds game N is settled later, by TReplaySetup::ChooseGame.
  if (v < 1) return false;
  game = uint32_t(v);
  return true;
}
}  // namespace

// Nothing ties this text to the parser: an option or a range changed in ParseCommandLine has to be
// changed here by hand.
std::string UsageText() {
  return Tr(
      "Usage: mrwuzzel [OPTION]...\n"
      "A maze game: eat every pill and flee from the ghosts.\n"
      "\n"
      "  --scale N       show the window N times larger (N = 1 to 4; default: the\n"
      "                  desktop's scale)\n"
      "  --fullscreen    start fullscreen (F11 or Alt+Enter switch in the window)\n"
      "  --data-dir DIR  keep the high-score file HIGHSCORE.DAT in the folder DIR\n"
      "                  (made when missing)\n"
      "  --xdg-data      keep it in the user's data folder, $XDG_DATA_HOME/mrwuzzel\n"
      "                  or ~/.local/share/mrwuzzel (what the menu entry uses); the\n"
      "                  last game and those of the top ten are kept in its replays/\n"
      "  --record FILE   record the games played into FILE (a .wuzrec recording)\n"
      "  --replay FILE   play the recording in FILE in the window (Escape ends it)\n"
      "  --speed X       with --replay: X times as fast (0.25 to 16; default 1)\n"
      "  --game N        with --replay: show the recording's game N (default: the last)\n"
      "  -h, --help      show this help and exit\n"
      "  --version       show the name and version and exit\n"
      "\n"
      "Without --data-dir or --xdg-data, HIGHSCORE.DAT is kept in the current folder.\n"
      "\n"
      "Keys of a replay: Space pause, Left/Right 5 s back/ahead, Page Up/Page Down\n"
      "30 s, Home/End the game's start/last second, + and - speed, 1 real time,\n"
      ". one game step while paused, F12 hide, Escape end.\n");
}

std::string VersionText() {
  return std::string("mrwuzzel (mr. Wuzzel) ") + MRWUZZEL_VERSION + "\n";
}

std::string ProblemLine(const std::string& problem) { return kPrefix + problem + "\n"; }

std::string ErrorText(const std::string& problem) { return ProblemLine(problem) + UsageText(); }

// Reads the arguments in one pass, then checks which options go together. It prints nothing
// itself; the outcome is in Action. The first error ends the parsing, and of an option given twice
// the last value holds.
TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine cl;
  // Returns a copy of cl, which still carries the options read before the error, so a caller has
  // to look at Action first.
  auto fail = [&cl](std::string problem) {
    cl.Action = TCommandLine::Error;
    cl.Problem = std::move(problem);
    return cl;
  };
  // The defaults in cl cannot tell "--speed 1" from no --speed at all, hence the flags. Help and
  // version are only noted here, so a bad argument after them is still reported.
  bool help = false, version = false, speedGiven = false, gameGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "--name=value" or "--name value".
    const size_t eq = arg.find('=');
    // Only names with two dashes are cut at "=": "--scale=2" becomes "--scale", while "-h=1" stays
    // whole and ends as an unknown option. Without "=", eq is npos and substr takes everything.
    const std::string name = arg.compare(0, 2, "--") == 0 ? arg.substr(0, eq) : arg;
    const bool inlineValue = name.size() < arg.size();
    // Moves i past a separate value, so call it once per option. It takes the next argument
    // whatever it looks like: "--record --replay" records into a file named "--replay". "--scale="
    // succeeds with an empty text, which the caller has to refuse.
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = arg.substr(eq + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (name == "--help" || name == "-h" || name == "--version" || name == "--xdg-data" ||
        name == "--fullscreen") {
      if (inlineValue) return fail(TrFormat("option {1} takes no value", {Quoted(name)}));
      if (name == "--help" || name == "-h") help = true;
      if (name == "--version") version = true;
      // An earlier --data-dir leaves its DataDir set, so DataFolder alone tells which folder
      // counts.
      if (name == "--xdg-data") cl.DataFolder = TCommandLine::UserFolder;
      if (name == "--fullscreen") cl.Backend.Fullscreen = true;
    } else if (name == "--scale") {
      std::string v;
      if (!value(v)) return fail(Tr("option '--scale' needs a value (1 to 4)"));
      if (!ParseScale(v, cl.Backend.Scale))
        return fail(
            TrFormat("option '--scale' takes a whole number from 1 to 4, not {1}", {Quoted(v)}));
    } else if (name == "--data-dir") {
      std::string v;
      if (!value(v)) return fail(Tr("option '--data-dir' needs a folder"));
      if (v.empty()) return fail(Tr("option '--data-dir' needs a folder, not an empty name"));
      cl.DataFolder = TCommandLine::GivenFolder;
      cl.DataDir = v;
    } else if (name == "--record" || name == "--replay") {
      std::string v;
      if (!value(v) || v.empty())
        return fail(TrFormat("option {1} needs a file name", {Quoted(name)}));
      (name == "--record" ? cl.RecordFile : cl.ReplayFile) = v;
    } else if (name == "--speed") {
      std::string v;
      if (!value(v)) return fail(Tr("option '--speed' needs a value (0.25 to 16)"));
      if (!ParseSpeed(v, cl.Speed))
        return fail(TrFormat("option '--speed' takes a number from 0.25 to 16, not {1}",
                             {Quoted(v)}));
      speedGiven = true;
    } else if (name == "--game") {
      std::string v;
      if (!value(v)) return fail(Tr("option '--game' needs a game's number (1 the first)"));
      if (!ParseGame(v, cl.Game))
        return fail(TrFormat("option '--game' takes a game's number from 1 on, not {1}",
                             {Quoted(v)}));
      gameGiven = true;
    } else if (arg.compare(0, 1, "-") == 0) {
      // Shows arg rather than name, so "--foo=1" is quoted as it was typed.
      return fail(TrFormat("unknown option {1}", {Quoted(arg)}));
    } else {
      return fail(TrFormat("unexpected argument {1} (the game takes no files)", {Quoted(arg)}));
    }
  }
  // Checked after the loop so that the order of options does not matter. An empty file name was
  // refused above, so a non-empty ReplayFile means --replay was given.
  if (!cl.ReplayFile.empty()) {
    // A replay keeps no scores and records nothing: the player's files stay untouched.
    if (!cl.RecordFile.empty())
      return fail(Tr("option '--replay' cannot be combined with '--record'"));
    // No option sets CurrentFolder, so any other value means one of the two folder options was
    // given.
    if (cl.DataFolder != TCommandLine::CurrentFolder)
      return fail(Tr("option '--replay' keeps no scores; it cannot be combined with "
                     "'--data-dir' or '--xdg-data'"));
  } else if (speedGiven) {
    return fail(Tr("option '--speed' is for '--replay' only"));
  } else if (gameGiven) {
    return fail(Tr("option '--game' is for '--replay' only"));
  }
  // Comes after all checks: "--help --speed 2" is still an error. With both flags set, help wins.
  if (help)
    cl.Action = TCommandLine::Help;
  else if (version)
    cl.Action = TCommandLine::Version;
  return cl;
}
