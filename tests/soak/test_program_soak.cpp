// The soak: a long random game on the headless backend, with the program's invariants
// checked at every step.
//
// A driver plays the way a restless player would: arrow keys (mostly along the way to
// the nearest pill, clear of the ghosts, so rounds are also won; otherwise at random);
// random clicks on every hotspot; F12, Enter, the help keys and typing at random moments. The
// random moments are scheduled on the backend's clock, so many of them land inside the nested
// sequences (the reveal of a round, the end of a round, the slide-in of the help page);
// a probe that runs every few milliseconds also fires extra input right inside them.
// Between such bursts the driver steers back into play (resumes or starts a game, ends
// a name entry, brings a hidden window back), cycles the difficulty through the settings
// page, and at every end of a round picks the level of the next one (the only state
// the test sets), so every level is played on every difficulty.
//
// Checked at every step of the outer loop, and by the probe inside the sequences:
//  - no figure stands in or moves into a wall or filler cell, and every offset is in
//    range (the hero's below a cell, a ghost's at most one step past its arrival mark);
//  - PillsLeft is the number of pills and power pills on the board;
//  - Busy is false whenever control is back in the outer loop, and a sequence keeps
//    Running false with no menu page on the panel;
//  - Running and MenuPage form one of the screens (main menu, settings, playing, or
//    a screen without a page: the high-score table, the help page, a sequence);
//  - no handler raised an error and the program did not close;
//  - memory stays flat: the live heap and the resident set at the end are within a small
//    margin of what they were after the warm-up.
//
// MRWUZZEL_SOAK_STEPS sets the number of steps (one step = 48 virtual ms, one game step
// while playing); MRWUZZEL_SOAK_SEED the random seed.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/round_setup.h"
#include "help/help_page.h"
#include "menus/menu_pages.h"
#include "presentation/menu_panel.h"
#include "state/board.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#ifdef SOAK_ASAN
// The sanitizer's own count of live heap bytes (its header does not come with every
// compiler); freed blocks waiting in its quarantine do not count.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// --- Invariants --------------------------------------------------------------------------

bool Blocked(int col, int row) { return CellAt(int8_t(col + 1), int8_t(row + 1)) == csBlocked; }

int Sign(int v) { return (v > 0) - (v < 0); }

// A figure on (col, row) with an offset: its cell, and the cell it moves into, are open.
std::string CheckFigure(const char* who, int col, int row, int dx, int dy, int offX, int offY,
                        int maxOffset) {
  std::ostringstream out;
  if (col < 0 || col >= kMapCols || row < 0 || row >= kMapRows)
    out << who << " off the board at (" << col << ", " << row << ")";
  else if (offX != 0 && offY != 0)
    out << who << " offset on both axes (" << offX << ", " << offY << ")";
  else if (std::abs(offX) > maxOffset || std::abs(offY) > maxOffset)
    out << who << " offset out of range (" << offX << ", " << offY << ")";
  else if ((offX != 0 && Sign(offX) != dx) || (offY != 0 && Sign(offY) != dy))
    out << who << " offset against its direction";
  else if (Blocked(col, row))
    out << who << " inside a wall or filler at (" << col << ", " << row << ")";
  else if ((offX != 0 || offY != 0) && Blocked(col + Sign(offX), row + Sign(offY)))
    out << who << " moving into a wall or filler from (" << col << ", " << row << ")";
  return out.str();
}

// "" when everything holds; otherwise what is wrong. outerLoop: control is back in the
// outer loop, so no sequence can be running.
std::string CheckInvariants(bool outerLoop) {
  // The hero resets its offset once it passes 23; a ghost arrives once past 20 and moves
  // at most SpeedBase (6 at most) before that.
  std::string e = CheckFigure("the hero", Player.Col, Player.Row, Player.DirX, Player.DirY,
                              Player.OffsetX, Player.OffsetY, 23);
  if (!e.empty()) return e;
  for (int i = 1; i <= 6; ++i) {
    const TGhost& g = Ghosts[i];
    if (g.Colour == 0) continue;
    const std::string who = "ghost " + std::to_string(i);
    e = CheckFigure(who.c_str(), g.Col, g.Row, g.DirX, g.DirY, g.OffsetX, g.OffsetY, 20 + 6);
    if (!e.empty()) return e;
    if (g.Colour > 5) return who + " has colour " + std::to_string(g.Colour);
  }

  int pills = 0;
  for (TCellState c : Board) pills += c == csPill || c == csPowerPill;
  if (pills != Game.PillsLeft)
    return "PillsLeft is " + std::to_string(Game.PillsLeft) + " with " + std::to_string(pills) +
           " pills on the board";

  if (outerLoop && Game.Busy) return "Busy with no sequence running";
  if (Game.Busy && (Game.Running || Game.MenuPage != mpNone))
    return "a sequence runs with Running set or a menu page on the panel";
  const bool screen = (Game.MenuPage == mpMain && !Game.Running) ||
                      (Game.MenuPage == mpSettings && !Game.Running) ||
                      (Game.MenuPage == mpNone && Game.Running) ||
                      (Game.MenuPage == mpNone && !Game.Running);
  if (!screen)
    return "no screen has MenuPage " + std::to_string(Game.MenuPage) + " with Running " +
           std::to_string(Game.Running);
  if (Game.HelpShowing && (Game.Running || Game.MenuPage != mpNone))
    return "the help page shows during play or under a menu page";
  if (Game.Difficulty < 1 || Game.Difficulty > 4)
    return "difficulty " + std::to_string(Game.Difficulty);
  if (Game.Level > 8) return "level " + std::to_string(Game.Level);
  if (Game.HelpTopLine < 1 || Game.HelpTopLine > kHelpCapacity) return "help top line out of range";
  return "";
}

// --- Memory ------------------------------------------------------------------------------

size_t LiveHeapBytes() {
#ifdef SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and the mapped large ones (surfaces)
#endif
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// --- The driver --------------------------------------------------------------------------

constexpr uint64_t kStepMs = 48;
constexpr int kArrows[4] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
constexpr int kHelpKeys[4] = {VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN};

struct TFigures {
  uint64_t Steps = 0, GameSteps = 0, Rounds = 0, Games = 0;
  // Inputs that landed inside a round's reveal, a round's end, the help page's slide-in.
  uint64_t InputsIn[3] = {}, ProbesInSequences = 0, Clicks = 0, SkippedCloses = 0;
  uint64_t Cleared = 0;
  uint64_t Hides = 0, NameEntries = 0;
  std::set<int> Played;  // difficulty * 10 + level, seen with a game step taken
};

class TSoakDriver {
 public:
  TSoakDriver(TProgram& p, uint64_t seed) : P(p), B(p.Backend()), Rng(seed) {}

  TFigures Figures;
  std::string Failure;  // the first broken invariant, with where it was seen

  void Start() {
    ScheduleChaos(Uniform(0, 400));
    ScheduleProbe();
  }

  // One step of the outer loop: steer, run 48 ms, check.
  void Step() {
    Steer();
    const uint32_t lastGameStep = Game.LastGameStep;
    P.RunFor(kStepMs);
    ++Figures.Steps;
    if (Game.LastGameStep != lastGameStep && Game.Running) {
      ++Figures.GameSteps;
      Figures.Played.insert(Game.Difficulty * 10 + Game.Level);
    }
    if (Game.Running) RoundOn = true;
    Check("in the outer loop", true);
    if (!B.Errors.empty()) Fail("a handler raised an error: " + B.Errors.front());
    if (Application.Terminated() || !B.WindowOpen()) Fail("the program closed");
    // The backend records every sound request; the soak does not need them.
    if (B.SoundRequests.size() > 1000) P.ClearSounds();
  }

  bool Failed() const { return !Failure.empty(); }

  // Which difficulty the driver brings the game to next, cycling through all four.
  void SetTargetDifficulty(int d) { TargetDifficulty = d; }

 private:
  TProgram& P;
  THeadlessBackend& B;
  std::mt19937_64 Rng;
  int TargetDifficulty = 2;
  int NextLevel = 1;
  uint64_t IdleSince = 0;  // when the outer loop last saw the game being played
  bool RoundOn = false;    // a round has been played since the last round's end
  enum { kReveal, kRoundEnd, kSlideIn };
  static constexpr int kHelpPress = mpMain * 100 + 7;  // "Anleitung"
  int LastPress = 0;                                   // page * 100 + item of the last press
  bool InSequence = false;
  int Sequence = kReveal;

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  bool Chance(int percent) { return Uniform(0, 99) < percent; }
  uint64_t Now() { return B.Now(); }

  void Fail(const std::string& what) {
    if (Failure.empty()) {
      std::ostringstream out;
      out << what << " (step " << Figures.Steps << ", virtual ms " << Now() << ", difficulty "
          << int(Game.Difficulty) << ", level " << int(Game.Level) << ")";
      Failure = out.str();
    }
  }

  void Check(const char* where, bool outerLoop) {
    const std::string e = CheckInvariants(outerLoop);
    if (!e.empty()) Fail(e + " " + where);
  }

  // --- Input, scheduled on the backend's clock -----------------------------------------

  void Tap(int vk, uint64_t hold) {
    B.At(Now(), [this, vk] { B.PressKey(vk); });
    B.At(Now() + hold, [this, vk] { B.ReleaseKey(vk); });
  }

  // The command a press would run now, were it one that ends the program.
  static bool PressWouldClose() {
    const int item = Game.HoverItem;
    return item == 3 || (Game.MenuPage == mpMain && item == 10) ||
           (Game.MenuPage == mpSettings && item == 11);
  }

  // Moves the cursor onto the item at once, presses a tick later (a press acts on the
  // item the last hover test found) and releases after hold.
  void ClickItem(int item, uint64_t hold = 30) {
    const THotspot& h = Hotspots[item];
    const int x = h.X + Uniform(1, h.W - 1), y = h.Y + Uniform(1, h.H - 1);
    B.SetCursorWindow(x, y);
    B.At(Now() + 30, [this] {
      if (PressWouldClose()) {
        ++Figures.SkippedCloses;  // closing is the one thing the soak must not do
        return;
      }
      ++Figures.Clicks;
      LastPress = Game.MenuPage * 100 + Game.HoverItem;
      B.MouseDown(mbLeft);
    });
    B.At(Now() + 30 + hold, [this] { B.MouseUp(mbLeft); });
  }

  // A click anywhere in the window: title-bar drags, help-page scroll zones, nothing.
  void ClickAnywhere() {
    B.SetCursorWindow(Uniform(0, 641), Uniform(0, 459));
    const uint64_t hold = uint64_t(Uniform(10, 400));
    B.At(Now() + 30, [this] {
      if (PressWouldClose()) {
        ++Figures.SkippedCloses;
        return;
      }
      LastPress = Game.MenuPage * 100 + Game.HoverItem;
      B.MouseDown(mbLeft);
    });
    B.At(Now() + 30 + hold, [this] {
      // A drag may have carried the window off; the release comes wherever it is.
      B.MouseUp(mbLeft);
    });
  }

  // One random input of any kind.
  void RandomInput() {
    switch (Uniform(0, 9)) {
      case 0:
      case 1: ClickItem(Uniform(1, 11), uint64_t(Uniform(10, 300))); break;
      case 2: ClickAnywhere(); break;
      case 3:
        Tap(VK_F12, uint64_t(Uniform(5, 200)));
        ++Figures.Hides;
        break;
      case 4: Tap(VK_RETURN, uint64_t(Uniform(5, 150))); break;
      case 5: Tap(kHelpKeys[Uniform(0, 3)], uint64_t(Uniform(5, 300))); break;
      case 6: B.Type(std::string(1, char(Uniform(0x20, 0x7E)))); break;
      default: Tap(kArrows[Uniform(0, 3)], uint64_t(Uniform(20, 1500))); break;
    }
  }

  // Random input at random moments, wherever the program is: the outer loop or deep in
  // a sequence.
  void ScheduleChaos(uint64_t delay) {
    B.At(Now() + delay, [this] {
      if (Game.Busy) ++Figures.InputsIn[Sequence];
      RandomInput();
      ScheduleChaos(uint64_t(Uniform(50, 1500)));
    });
  }

  // Every 17 ms: the invariants inside whatever runs, extra input inside sequences, and
  // the level of the next round once a round has ended.
  void ScheduleProbe() {
    B.At(Now() + 17, [this] {
      Check("inside a handler", false);
      if (Game.Busy) {
        Sequence = WhichSequence();
        InSequence = true;
        ++Figures.ProbesInSequences;
        if (Chance(15)) {
          ++Figures.InputsIn[Sequence];
          RandomInput();
        }
      } else {
        InSequence = false;
      }
      PickNextLevel();
      ScheduleProbe();
    });
  }

  // Which sequence runs: the slide-in follows a press of "Anleitung"; a round's end has
  // the round's cause in place (below) and runs on into the next round's reveal.
  int WhichSequence() const {
    const bool ending = Player.Caught || Game.TimeLeft == 0 || Game.PillsLeft == 0;
    if (!InSequence) return LastPress == kHelpPress ? kSlideIn : ending ? kRoundEnd : kReveal;
    if (Sequence == kRoundEnd && !ending) return kReveal;
    return Sequence;
  }

  // A round's end runs with the round's cause still in place (the last pill gone, the
  // hero caught, the time up); the reveal of the next round starts afresh. Between the
  // two the level of the next round is set: the one thing the soak changes in the state.
  // (The help page's slide-in after a lost game looks the same, but no round is on then.)
  void PickNextLevel() {
    if (Game.Running) RoundOn = true;
    const bool ending = RoundOn && Game.Busy && !Game.Running && Game.MenuPage == mpNone &&
                        (Player.Caught || Game.TimeLeft == 0 || Game.PillsLeft == 0);
    if (ending) {
      ++Figures.Rounds;
      Figures.Cleared += Game.PillsLeft == 0;
      RoundOn = false;
      Game.Level = uint8_t(NextLevel);
      NextLevel = NextLevel % 8 + 1;
    }
  }

  // --- Steering back into play -----------------------------------------------------------

  // Keeps the hero on the move: mostly along the shortest way to the nearest pill (so
  // rounds get cleared too), otherwise anywhere open. A key held for one game step
  // starts a cell step, which then runs to its end by itself.
  void Walk() {
    if (Player.OffsetX != 0 || Player.OffsetY != 0) return;
    struct TWay {
      int Key, Dx, Dy;
    };
    static constexpr TWay kWays[4] = {
        {VK_LEFT, -1, 0}, {VK_UP, 0, -1}, {VK_RIGHT, 1, 0}, {VK_DOWN, 0, 1}};
    auto open = [](int col, int row) {
      return CellAt(int8_t(col + 1), int8_t(row + 1)) != csBlocked;
    };
    // Outside power mode the way keeps clear of the ghosts' cells and their neighbours.
    bool danger[kMapCells] = {};
    for (int i = 1; i <= 6 && !Game.PowerMode; ++i) {
      const TGhost& g = Ghosts[i];
      if (g.Colour == 0 || g.Eaten) continue;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int c = g.Col + dc, r = g.Row + dr;
          if (c >= 0 && c < kMapCols && r >= 0 && r < kMapRows) danger[r * kMapCols + c] = true;
        }
    }
    int key = 0;
    if (Chance(85)) {
      // Breadth-first from the hero; first[] is the way out of the hero's cell that
      // leads to each cell found.
      int first[kMapCells];
      std::fill(std::begin(first), std::end(first), -1);
      std::vector<int> queue = {Player.Row * kMapCols + Player.Col};
      first[queue[0]] = 4;
      for (size_t head = 0; head < queue.size() && key == 0; ++head) {
        const int at = queue[head], col = at % kMapCols, row = at / kMapCols;
        for (int k = 0; k < 4; ++k) {
          const int c = col + kWays[k].Dx, r = row + kWays[k].Dy;
          if (!open(c, r) || danger[r * kMapCols + c] || first[r * kMapCols + c] != -1) continue;
          const int way = first[at] == 4 ? k : first[at];
          first[r * kMapCols + c] = way;
          if (Board[r * kMapCols + c] == csPill || Board[r * kMapCols + c] == csPowerPill) {
            key = kWays[way].Key;
            break;
          }
          queue.push_back(r * kMapCols + c);
        }
      }
    }
    if (key == 0) {
      std::vector<int> ways;
      for (const TWay& w : kWays)
        if (open(Player.Col + w.Dx, Player.Row + w.Dy)) ways.push_back(w.Key);
      key = ways.empty() ? kArrows[Uniform(0, 3)] : ways[size_t(Uniform(0, int(ways.size()) - 1))];
    }
    Tap(key, 60);
  }

  void Steer() {
    if (Game.Running && !Game.Hidden) {
      IdleSince = Now();
      if (Game.Difficulty != TargetDifficulty && Chance(5))
        ClickItem(1);  // pause, to change it
      else
        Walk();
      return;
    }
    // Let every screen be seen for a while before steering away from it.
    if (Now() - IdleSince < uint64_t(Uniform(200, 3000)) || !Chance(20)) return;

    if (Game.Hidden) {
      Tap(VK_F12, uint64_t(Uniform(5, 100)));
    } else if (Game.MenuPage == mpSettings) {
      ClickItem(Game.Difficulty != TargetDifficulty ? 3 + TargetDifficulty : 9);  // zurück
    } else if (Game.MenuPage == mpMain) {
      if (Game.Difficulty != TargetDifficulty) {
        ClickItem(8);  // Einstellungen
      } else if (Game.CanContinue && Chance(80)) {
        ClickItem(5);  // weiterspielen
      } else {
        ClickItem(4);  // neues Spiel
        ++Figures.Games;
      }
    } else if (Form1->Edit1->Enabled()) {
      // A new entry: a few characters, then Enter ends it and saves the table.
      for (int i = Uniform(0, 4); i > 0; --i) B.Type(std::string(1, char(Uniform('A', 'z'))));
      Tap(VK_RETURN, 30);
      ++Figures.NameEntries;
    } else {
      ClickItem(1);  // the table or the help page: back to the main menu
    }
    IdleSince = Now();
  }
};

// --- The soak itself ---------------------------------------------------------------------

TEST(Soak, RandomPlayOnEveryDifficultyAndLevelKeepsEveryInvariant) {
  // The defaults keep the test under a minute in the everyday build and under three under
  // the sanitizers (about 0.14 and 2.2 ms per step here); the long run sets
  // MRWUZZEL_SOAK_STEPS=1000000.
#ifdef SOAK_ASAN
  constexpr uint64_t kDefaultSteps = 40'000;
#else
  constexpr uint64_t kDefaultSteps = 200'000;
#endif
  const uint64_t steps = EnvNumber("MRWUZZEL_SOAK_STEPS", kDefaultSteps);
  const uint64_t seed = EnvNumber("MRWUZZEL_SOAK_SEED", 20240601);
  const uint64_t warmUp = std::max<uint64_t>(steps / 10, 2'000);
  const uint64_t difficultyPeriod = std::max<uint64_t>(steps / 16, 500);

  TBootOptions options;
  options.Seed = seed;
  TProgram p(options);
  TSoakDriver driver(p, seed);
  driver.Start();

  size_t heapAfterWarmUp = 0, residentAfterWarmUp = 0;
  for (uint64_t i = 0; i < steps && !driver.Failed(); ++i) {
    driver.SetTargetDifficulty(int(i / difficultyPeriod % 4) + 1);
    driver.Step();
    if (i + 1 == warmUp) {
      heapAfterWarmUp = LiveHeapBytes();
      residentAfterWarmUp = ResidentBytes();
    }
  }
  ASSERT_EQ(driver.Failure, "");

  const TFigures& f = driver.Figures;
  std::printf(
      "soak: %llu steps (%llu virtual s), %llu game steps, %llu rounds ended (%llu cleared), "
      "%llu games started, %llu name entries, %zu of 32 difficulty-level pairs played\n"
      "soak: %llu clicks (%llu closing clicks left out), %llu F12 presses; inputs inside "
      "%llu reveals / %llu round ends / %llu slide-ins, %llu probes inside sequences\n",
      (unsigned long long)f.Steps, (unsigned long long)(f.Steps * kStepMs / 1000),
      (unsigned long long)f.GameSteps, (unsigned long long)f.Rounds, (unsigned long long)f.Cleared,
      (unsigned long long)f.Games, (unsigned long long)f.NameEntries, f.Played.size(),
      (unsigned long long)f.Clicks, (unsigned long long)f.SkippedCloses,
      (unsigned long long)f.Hides, (unsigned long long)f.InputsIn[0],
      (unsigned long long)f.InputsIn[1], (unsigned long long)f.InputsIn[2],
      (unsigned long long)f.ProbesInSequences);

  // Memory stays flat. The help page and the sequences allocate and free megabytes per
  // frame, so the margins allow for the allocator's slack, not for growth per step.
  const size_t heapAtEnd = LiveHeapBytes(), residentAtEnd = ResidentBytes();
  std::printf("soak: live heap %zu -> %zu bytes, resident %zu -> %zu bytes\n", heapAfterWarmUp,
              heapAtEnd, residentAfterWarmUp, residentAtEnd);
  EXPECT_LE(heapAtEnd, heapAfterWarmUp + (2u << 20));
#ifndef SOAK_ASAN
  // Under AddressSanitizer the quarantine of freed blocks fills the resident set up to its
  // own bound; the live heap above is what counts there.
  EXPECT_LE(residentAtEnd, residentAfterWarmUp + (16u << 20));
#endif

  // The run went where it had to: play on every difficulty and every level, and input
  // inside the sequences. A short run (a quick look) need not get everywhere.
  if (steps < 40'000) return;
  std::set<int> difficulties, levels;
  for (int dl : f.Played) difficulties.insert(dl / 10), levels.insert(dl % 10);
  EXPECT_EQ(difficulties.size(), 4u);
  EXPECT_EQ(levels.size(), 8u);
  EXPECT_GT(f.InputsIn[0], 0u) << "no input inside a reveal";
  EXPECT_GT(f.InputsIn[1], 0u) << "no input inside a round's end";
  EXPECT_GT(f.InputsIn[2], 0u) << "no input inside the help page's slide-in";
  EXPECT_GT(f.GameSteps, steps / 4);
}

// Tick skipping changes nothing: the same soak with every tick run and with quiet ticks
// left out goes through the same states and shows the same pictures, step by step.
namespace {
struct TDigest {
  uint64_t H = 1469598103934665603ull;
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) H = (H ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
  void AddPixels(const TPixels& pixels) {
    for (uint32_t px : pixels) H = (H ^ px) * 1099511628211ull;
  }
};

uint64_t StepDigest(TProgram& p, bool withPixels) {
  TDigest d;
  d.Add(p.Now());
  for (uint64_t v :
       {uint64_t(Game.Level), uint64_t(Game.Lives), uint64_t(Game.Score), uint64_t(Game.TimeLeft),
        uint64_t(Game.PillsLeft), uint64_t(Game.PowerMode), uint64_t(Game.AnimPhase),
        uint64_t(Game.Running), uint64_t(Game.Busy), uint64_t(Game.Hidden), uint64_t(Game.MenuPage),
        uint64_t(Game.HelpShowing), uint64_t(Game.HelpTopLine), uint64_t(Game.HoverItem),
        uint64_t(Game.LastHoverItem), uint64_t(Game.LastSecond), uint64_t(Game.LastAnimStep),
        uint64_t(Game.LastGameStep), uint64_t(Game.Dragging)})
    d.Add(v);
  d.Add(uint64_t(Player.Col) | uint64_t(Player.Row) << 8 | uint64_t(uint8_t(Player.OffsetX)) << 16 |
        uint64_t(uint8_t(Player.OffsetY)) << 24);
  for (int i = 1; i <= 6; ++i)
    d.Add(uint64_t(uint8_t(Ghosts[i].Col)) | uint64_t(uint8_t(Ghosts[i].Row)) << 8 |
          uint64_t(uint8_t(Ghosts[i].OffsetX)) << 16 | uint64_t(uint8_t(Ghosts[i].OffsetY)) << 24);
  d.Add(uint64_t(uint32_t(Form1->Left())) << 32 | uint32_t(Form1->Top()));
  d.Add(uint64_t(Form1->Height()));
  d.Add(p.Backend().SoundRequests.size());
  if (withPixels) {
    d.AddPixels(p.Backend().Screen().Pixels);
    d.AddPixels(p.BackBuffer().Pixels);
  }
  return d.H;
}

std::vector<uint64_t> SoakDigests(bool skipping, uint64_t steps, uint64_t& skipped) {
  TBootOptions options;
  options.Seed = 20240602;
  TProgram p(options);
  Application.SetTickSkipping(skipping);
  TSoakDriver driver(p, options.Seed);
  driver.Start();
  std::vector<uint64_t> digests;
  for (uint64_t i = 0; i < steps && !driver.Failed(); ++i) {
    driver.SetTargetDifficulty(int(i / 500 % 4) + 1);
    driver.Step();
    digests.push_back(StepDigest(p, i % 8 == 0));
  }
  EXPECT_EQ(driver.Failure, "");
  skipped = Application.SkippedTicks();
  return digests;
}
}  // namespace

TEST(Soak, LeavingOutQuietTicksChangesNoStateAndNoPixel) {
#ifdef SOAK_ASAN
  constexpr uint64_t kSteps = 3'000;
#else
  constexpr uint64_t kSteps = 12'000;
#endif
  uint64_t skippedOff = 0, skippedOn = 0;
  const std::vector<uint64_t> ticking = SoakDigests(false, kSteps, skippedOff);
  const std::vector<uint64_t> skipping = SoakDigests(true, kSteps, skippedOn);
  EXPECT_EQ(skippedOff, 0u);
  EXPECT_GT(skippedOn, kSteps / 10) << "the soak's screens at rest were never skipped";
  ASSERT_EQ(ticking.size(), skipping.size());
  for (size_t i = 0; i < ticking.size(); ++i)
    ASSERT_EQ(ticking[i], skipping[i]) << "the runs part at step " << i;
  std::printf("soak: %llu of %llu ticks left out with skipping on\n", (unsigned long long)skippedOn,
              (unsigned long long)(kSteps * kStepMs / 24));
}

// The checks above can fail: each broken state is caught.
TEST(Soak, TheInvariantsCatchBrokenStates) {
  TProgram p;
  p.ClickItem(4);  // neues Spiel: the first round is on after its reveal
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Running; }));
  ASSERT_EQ(CheckInvariants(true), "");

  // The first open cell next to a wall, for a ghost to be pushed into.
  int wallCol = -1, wallRow = -1;
  for (int i = 0; i < kMapCells && wallCol < 0; ++i)
    if (Board[i] == csBlocked) wallCol = i % kMapCols, wallRow = i / kMapCols;
  ASSERT_GE(wallCol, 0);
  ASSERT_NE(Ghosts[1].Colour, 0);

  struct TCase {
    const char* What;
    void (*Break)(int col, int row);
    bool OuterLoop;
    const char* Expected;  // a piece of the message
  };
  const TCase cases[] = {
      {"ghost in a wall",
       [](int c, int r) { Ghosts[1].Col = int8_t(c), Ghosts[1].Row = int8_t(r); }, true,
       "inside a wall"},
      {"hero in a wall", [](int c, int r) { Player.Col = uint8_t(c), Player.Row = uint8_t(r); },
       true, "inside a wall"},
      {"hero offset", [](int, int) { Player.DirX = 1, Player.DirY = 0, Player.OffsetX = 24; }, true,
       "out of range"},
      {"ghost on two axes", [](int, int) { Ghosts[1].OffsetX = 2, Ghosts[1].OffsetY = 2; }, true,
       "both axes"},
      {"a pill too many", [](int, int) { ++Game.PillsLeft; }, true, "PillsLeft"},
      {"Busy in the outer loop", [](int, int) { Game.Busy = true, Game.Running = false; }, true,
       "Busy"},
      {"Running under the main page", [](int, int) { Game.MenuPage = mpMain; }, true, "no screen"},
      {"Running in a sequence", [](int, int) { Game.Busy = true; }, false, "a sequence runs"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TGameState game = Game;
    const TPlayer player = Player;
    TGhost ghosts[7];
    std::copy(std::begin(Ghosts), std::end(Ghosts), ghosts);
    c.Break(wallCol, wallRow);
    EXPECT_NE(CheckInvariants(c.OuterLoop).find(c.Expected), std::string::npos)
        << CheckInvariants(c.OuterLoop);
    Game = game;
    Player = player;
    std::copy(std::begin(ghosts), std::end(ghosts), Ghosts);
    EXPECT_EQ(CheckInvariants(true), "");
  }
}

}  // namespace
