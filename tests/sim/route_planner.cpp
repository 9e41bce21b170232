// The level-1 route planner: greedy nearest-pill search that keeps away from ghosts.
#include "tests/sim/route_planner.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/round_setup.h"
#include "menus/menu_pages.h"
#include "presentation/menu_panel.h"
#include "state/board.h"
#include "state/difficulty.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {
// Drives one headless program through the menus, then advances it a millisecond at a time and
// steers the hero by holding at most one arrow key. When a new game step leaves the hero exactly
// on a cell, PlanGame asks Decide for a key. A change of key is scheduled on the backend and
// written to the script with the same time, so both carry the same input. The helpers keep no
// state of their own: they read the global Board, Ghosts, Player and Game afresh on every
// decision.
struct TStep {
  int DX, DY, Key;
  const char* Name;
};
// The order settles ties: of two equally near pills, the one whose route starts with the earlier
// entry wins.
constexpr std::array<TStep, 4> kSteps = {{{-1, 0, VK_LEFT, "Left"},
                                          {0, -1, VK_UP, "Up"},
                                          {1, 0, VK_RIGHT, "Right"},
                                          {0, 1, VK_DOWN, "Down"}}};

bool Open(int c, int r) {
  return c >= 0 && c < kMapCols && r >= 0 && r < kMapRows && Board[r * kMapCols + c] != csBlocked;
}

// With a PowerTime of 10000, a ghost counts as dangerous again once more than 7000 ms of power
// have passed.
bool Dangerous(const TGhost& g) {
  if (g.Colour == 0 || g.Eaten) return false;
  if (!Game.PowerMode) return true;
  // Power that runs out within three seconds protects nothing.
  return GetTickCount() - Game.PowerStart + 3000 > CurrentDifficulty().PowerTime;
}

// Cells a ghost covers now or soon: its cell, the one ahead, and their neighbours.
std::array<bool, kMapCells> DangerZone() {
  std::array<bool, kMapCells> zone{};
  auto mark = [&](int c, int r) {
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr)
        if (std::abs(dc) + std::abs(dr) <= 1 && Open(c + dc, r + dr))
          zone[(r + dr) * kMapCols + c + dc] = true;
  };
  for (int i = 1; i <= 6; ++i) {
    const TGhost& g = Ghosts[i];
    if (!Dangerous(g)) continue;
    mark(g.Col, g.Row);
    // The cell ahead may be a wall; Open then drops that cell, but its open neighbours are still
    // marked.
    mark(g.Col + g.DirX, g.Row + g.DirY);
  }
  return zone;
}

// Counts columns plus rows and ignores walls; 1000 means that no ghost is dangerous.
int GhostDistance(int c, int r) {
  int best = 1000;
  for (int i = 1; i <= 6; ++i)
    if (Dangerous(Ghosts[i]))
      best = std::min(best, std::abs(Ghosts[i].Col - c) + std::abs(Ghosts[i].Row - r));
  return best;
}

// The key to hold now: the first step towards the nearest pill outside the danger zone,
// a step away from the ghosts when the hero stands in it, or none.
const TStep* Decide() {
  const int hc = Player.Col, hr = Player.Row;
  const auto zone = DangerZone();
  // Per cell, the kSteps index of the first move on the way there: -1 is unvisited, 4 marks the
  // start. If Right (2) leaves the start, all cells found through it inherit 2, so no path has to
  // be walked back.
  std::array<int, kMapCells> first;
  first.fill(-1);
  std::deque<int> queue{hr * kMapCols + hc};
  first[size_t(queue.front())] = 4;  // the start
  while (!queue.empty()) {
    int cell = queue.front();
    queue.pop_front();
    int c = cell % kMapCols, r = cell / kMapCols;
    if (cell != hr * kMapCols + hc && (Board[cell] == csPill || Board[cell] == csPowerPill))
      return &kSteps[size_t(first[size_t(cell)])];
    for (size_t k = 0; k < kSteps.size(); ++k) {
      int nc = c + kSteps[k].DX, nr = r + kSteps[k].DY;
      if (!Open(nc, nr)) continue;
      int n = nr * kMapCols + nc;
      // Only cells being entered are tested against the zone, so a hero already inside it can
      // still search for a way out to a pill.
      if (first[size_t(n)] != -1 || zone[size_t(n)]) continue;
      first[size_t(n)] = first[size_t(cell)] == 4 ? int(k) : first[size_t(cell)];
      queue.push_back(n);
    }
  }
  // Reached when no pill can be got at. Outside the zone the hero gets no key; inside, only a
  // strictly greater ghost distance justifies a step.
  if (!zone[size_t(hr * kMapCols + hc)]) return nullptr;
  const TStep* flee = nullptr;
  int best = GhostDistance(hc, hr);
  for (const TStep& s : kSteps)
    if (Open(hc + s.DX, hr + s.DY) && GhostDistance(hc + s.DX, hr + s.DY) > best) {
      best = GhostDistance(hc + s.DX, hr + s.DY);
      flee = &s;
    }
  return flee;
}
}  // namespace

TRoute PlanGame(uint64_t seed, uint8_t difficulty, TGoal goal, uint64_t limitMs) {
  TBootOptions options;
  options.Seed = seed;
  TProgram p(options);
  THeadlessBackend& b = p.Backend();
  const uint64_t start = options.StartTick;
  TRoute route;
  std::ostringstream script;
  script << "seed " << seed << "\n";
  auto line = [&](uint64_t t, const std::string& text) {
    script << (t - start) << " " << text << "\n";
  };

  // Einstellungen, the difficulty, zurück, neues Spiel: each a move, a tick, a press, a
  // release.
  uint64_t t = start + 100;
  // Difficulty 1..4 maps to items 4..7. The clicks start 200 ms apart, at 100, 300, 500 and 700 ms
  // after the start.
  for (int item : {8, 3 + difficulty, 9, 4}) {
    const THotspot& h = Hotspots[item];
    int x = h.X + h.W / 2, y = h.Y + h.H / 2;
    b.At(t, [&b, x, y] { b.SetCursorWindow(x, y); });
    line(t, "cursor " + std::to_string(x) + " " + std::to_string(y));
    b.At(t + 50, [&b] { b.MouseDown(); });
    line(t + 50, "mouse down");
    b.At(t + 100, [&b] { b.MouseUp(); });
    line(t + 100, "mouse up");
    t += 200;
  }

  const TStep* held = nullptr;
  uint32_t lastStep = Game.LastGameStep;
  while (p.Now() < start + limitMs) {
    p.RunFor(1);
    if (goal == TGoal::ClearLevelOne) {
      if (Game.Level == 2) {
        route.Reached = Game.Lives == 3;
        break;
      }
      // Zero lives are let through, so a count not yet set by a new game is not taken for a
      // capture.
      if (Game.Lives != 0 && Game.Lives < 3) break;  // caught: this seed's route failed
    } else if (Game.Level != 0 && Game.Lives == 0 && !Game.Running && !Game.Busy) {
      route.Reached = true;
      break;
    }
    if (!Game.Running || Game.LastGameStep == lastStep) continue;
    lastStep = Game.LastGameStep;
    // Between cells the last decision stands, and its key stays held.
    if (Player.OffsetX != 0 || Player.OffsetY != 0) continue;
    const TStep* want = Decide();
    if (want == held) continue;
    // One millisecond ahead, so the event is still to come when the next RunFor begins. The
    // release is queued before the press at that same time.
    uint64_t at = p.Now() + 1;
    if (held) {
      int key = held->Key;
      b.At(at, [&b, key] { b.ReleaseKey(key); });
      line(at, std::string("key up ") + held->Name);
    }
    if (want) {
      int key = want->Key;
      b.At(at, [&b, key] { b.PressKey(key); });
      line(at, std::string("key down ") + want->Name);
    }
    held = want;
  }
  // Only the script needs this release, as the program here runs no further.
  if (held) line(p.Now() + 1, std::string("key up ") + held->Name);
  route.ReachedAt = p.Now() + 1 - start;
  route.Score = Game.Score;
  route.Script = script.str();
  return route;
}
