// What recording costs: ten minutes of restless play on "extrem", through the real
// program on the headless backend, once with a recorder over the backend writing into a
// file as --record does and once without, the same player and seed both times.
//
// Reported per iteration (one pair of runs):
//  - bytes: the complete recording's size once the run ended (the target: at most
//    200 KB for ten minutes of play);
//  - plain_us_per_tick, recorded_us_per_tick: the wall time of each run over its 24 ms
//    timer ticks; added_us_per_tick: what the recorder adds to each, and
//    added_pct_of_tick that as a share of the tick it runs in;
//  - games: the games played in the run (both runs play the same ones).
// The benchmark's own time is the recorded run's. The two runs of a pair follow each
// other, so a load that comes and goes falls on both; read the medians of repetitions.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "menus/menu_pages.h"
#include "platform/core/replay/recording_backend.h"
#include "shell/recordings.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr uint64_t kRunMs = 10 * 60 * 1000;
constexpr double kTickMs = 24;  // the timer tick

constexpr int kArrows[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};

struct TRunFigures {
  double Seconds = 0;
  int64_t Bytes = 0;
  int Games = 0;
  uint32_t Digest = 0;  // what the run came to, to see that both runs played alike
  uint8_t Difficulty = 0;
};

// A player who never rests: a new random arrow key (sometimes none) every 100..600 ms,
// a new game whenever one ends, a short name for every entry into the table.
class TRestlessPlayer {
 public:
  explicit TRestlessPlayer(TProgram& p) : P(p) {}

  // The settings page: "extrem", then back to the main menu.
  void ChooseExtrem() {
    P.ClickItem(8);  // Einstellungen
    P.ClickItem(7);  // extrem
    P.ClickItem(9);  // zurück
  }

  void PlayUntil(uint64_t end) {
    while (P.Now() < end && !Application.Terminated()) {
      if (Game.Running && !Game.Hidden) {
        for (int vk : kArrows) P.ReleaseKey(vk);
        if (Rng() % 5 != 0) P.PressKey(kArrows[Rng() % 4]);
        P.RunFor(100 + Rng() % 500);
      } else if (Form1->Edit1->Enabled()) {
        P.Type(std::string(1, char('a' + Rng() % 26)));
        P.PressKey(VK_RETURN);
        P.RunFor(40);
        P.ReleaseKey(VK_RETURN);
        P.RunFor(300);
      } else if (Game.MenuPage == mpMain) {
        for (int vk : kArrows) P.ReleaseKey(vk);
        P.ClickItem(4);  // neues Spiel
        ++Games;
      } else {
        P.ClickItem(1);  // the table (or whatever else shows): back to the main menu
        P.RunFor(200);
      }
    }
  }

  int Games = 0;

 private:
  TProgram& P;
  std::mt19937 Rng{20240601};
};

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

TRunFigures TenMinutes(bool recorded) {
  TRunFigures f;
  TRecordingBackend* recorder = nullptr;
  TBootOptions options;
  options.Seed = 77;
  if (recorded)
    options.WrapBackend = [&recorder](std::unique_ptr<TBackend> b) -> std::unique_ptr<TBackend> {
      auto r = StartRecording(std::move(b), "run.wuzrec", false);
      recorder = r.get();
      return r;
    };
  TProgram p(options);
  TRestlessPlayer player(p);
  player.ChooseExtrem();
  f.Difficulty = Game.Difficulty;
  const uint64_t start = p.Now();
  const auto t0 = TClock::now();
  player.PlayUntil(start + kRunMs);
  const uint64_t ran = p.Now() - start;
  if (recorder) EndRecording(*recorder);
  f.Seconds = std::chrono::duration<double>(TClock::now() - t0).count() * double(kRunMs) /
              double(ran);
  if (recorder) f.Bytes = FileSize(p.Folder() + "/run.wuzrec");
  f.Games = player.Games;
  f.Digest = uint32_t(Game.Score) * 131u + Game.Level * 7u + Game.Lives + uint32_t(player.Games);
  return f;
}

void BM_RecordTenMinutesExtrem(benchmark::State& state) {
  const double ticks = double(kRunMs) / kTickMs;
  double plain = 0, recorded = 0;
  TRunFigures last;
  for (auto _ : state) {
    const TRunFigures a = TenMinutes(false);
    last = TenMinutes(true);
    if (a.Digest != last.Digest || a.Games != last.Games) {
      state.SkipWithError("the recorded run played another game than the plain one");
      return;
    }
    if (last.Difficulty != 4) {
      state.SkipWithError("the run is not on \"extrem\"");
      return;
    }
    if (last.Bytes <= 0) {
      state.SkipWithError("no recording was written");
      return;
    }
    plain += a.Seconds;
    recorded += last.Seconds;
    state.SetIterationTime(last.Seconds);
  }
  const double n = double(state.iterations());
  const double plainUs = plain / n / ticks * 1e6, recordedUs = recorded / n / ticks * 1e6;
  state.counters["bytes"] = double(last.Bytes);
  state.counters["games"] = last.Games;
  state.counters["plain_us_per_tick"] = plainUs;
  state.counters["recorded_us_per_tick"] = recordedUs;
  state.counters["added_us_per_tick"] = recordedUs - plainUs;
  state.counters["added_pct_of_tick"] = 100 * (recordedUs - plainUs) / (kTickMs * 1e3);
}
BENCHMARK(BM_RecordTenMinutesExtrem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
