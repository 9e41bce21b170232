// One scroll of the help page: moving the top line, the full render (background, about
// twenty lines with a font per segment, the OR onto the background) and both copies to
// the window. Held keys repeat it on every 24 ms tick, so it must leave most of one free.
#include <benchmark/benchmark.h>

#include "help/help_page.h"
#include "help/help_text.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

TProgram& Program() {
  static TProgram p;  // FormCreate loads the built-in text
  return p;
}

// A line up onto the given top line, so every iteration renders the same page.
void BM_HelpScroll(benchmark::State& state) {
  Program();
  const uint16_t top = uint16_t(state.range(0));
  for (auto _ : state) {
    Game.HelpTopLine = uint16_t(top + 1);
    ScrollHelp(hcLineUp);
  }
  if (Game.HelpTopLine != top) state.SkipWithError("the page did not land on its top line");
  state.counters["lines"] = HelpLinesThatFit(top) + 1;
}
BENCHMARK(BM_HelpScroll)->Arg(1)->Arg(17)->Arg(35)->Arg(59)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
