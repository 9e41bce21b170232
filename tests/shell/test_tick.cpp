// The 24 ms tick: game steps, the countdown, the animation phase, the end of power mode.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/round_flow.h"
#include "highscores/table.h"
#include "presentation/menu_panel.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A real game with the ghosts taken off the board: nothing but the countdown can end
// the round, so the clocks of the tick are all that moves.
void StartPlaying(uint8_t difficulty, uint16_t timeLeft = 100) {
  Game.Difficulty = difficulty;
  NewGame();
  for (int i = 1; i <= 6; ++i) Ghosts[i].Colour = 0;
  Game.TimeLeft = timeLeft;
}

// The times at which a field changed, sampled after every virtual millisecond.
std::vector<uint32_t> Changes(TProgram& p, const uint32_t& field, uint64_t ms) {
  std::vector<uint32_t> at;
  uint32_t last = field;
  for (uint64_t end = p.Now() + ms; p.Now() < end;) {
    p.RunFor(1);
    if (field != last) at.push_back(field);
    last = field;
  }
  return at;
}
}  // namespace

TEST(Tick, GameStepEverySecondTickNeverAfter46ms) {
  TProgram p;
  StartPlaying(2);
  std::vector<uint32_t> steps = Changes(p, Game.LastGameStep, 2000);
  ASSERT_GT(steps.size(), 30u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 48u) << i;
}

TEST(Tick, FirstTickOfPlayCatchesUpOneStepOfEachKind) {
  TProgram p;
  p.RunFor(5000);  // the clocks have never been set: every interval is overdue
  StartPlaying(3, 50);
  uint16_t time = Game.TimeLeft;
  uint8_t phase = Game.AnimPhase;
  std::vector<uint32_t> steps = Changes(p, Game.LastGameStep, 30);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(Game.LastSecond, steps[0]);
  EXPECT_EQ(Game.LastAnimStep, steps[0]);
  EXPECT_EQ(Game.TimeLeft, time - 1);
  EXPECT_EQ(Game.AnimPhase, uint8_t(phase + 1));

  // A pause of any length, then one of each again at the first tick, not more.
  Game.Running = false;
  p.RunFor(4000);
  Game.Running = true;
  p.RunFor(30);
  EXPECT_EQ(Game.TimeLeft, time - 2);
  EXPECT_EQ(Game.AnimPhase, uint8_t(phase + 2));
}

TEST(Tick, CountdownOnlyOnTheHarderDifficulties) {
  struct Case {
    uint8_t difficulty;
    int drop;
  } cases[] = {{1, 0}, {2, 0}, {3, 5}, {4, 5}};
  for (auto [difficulty, drop] : cases) {
    TProgram p;
    StartPlaying(difficulty, 100);
    p.RunFor(30);  // the catch-up step
    uint16_t before = Game.TimeLeft;
    uint32_t firstSecond = Game.LastSecond;
    // A second is 42 ticks of 24 ms: the first tick at least 1000 ms after the last step.
    p.RunFor(5 * 1008);
    EXPECT_EQ(before - Game.TimeLeft, drop) << int(difficulty);
    // The time box is redrawn every second either way.
    EXPECT_EQ(Game.LastSecond - firstSecond, 5 * 1008u) << int(difficulty);
  }
}

TEST(Tick, CountdownReachingZeroForcesTheStepOfThatTick) {
  TProgram p;
  StartPlaying(4, 2);
  p.RunFor(30);
  ASSERT_EQ(Game.TimeLeft, 1);
  // Countdown and game steps share their ticks (1008 ms is 21 steps of 48): shift the
  // game step so that the tick which brings the time to 0 has no step due of its own.
  const uint64_t countdownTick = Game.LastSecond + uint64_t(1008) + (p.Now() - GetTickCount());
  p.Backend().At(countdownTick - 23, [=] { Game.LastGameStep = uint32_t(countdownTick - 24); });
  p.RunUntil(countdownTick - 1);
  ASSERT_EQ(Game.Lives, 3);
  p.RunFor(10);  // the time-out runs its whole sequence inside that tick
  EXPECT_EQ(Game.Lives, 2);
  EXPECT_EQ(Game.LastSecond, uint32_t(countdownTick));
  EXPECT_EQ(Game.LastGameStep, uint32_t(countdownTick));
}

TEST(Tick, PowerModeEndsOnlyWhenMoreThanItsDurationHasPassed) {
  // By difficulty 1..4: the power time, and the speed bonus that comes back after it.
  const uint32_t durations[5] = {0, 20000, 15000, 12000, 10000};
  const uint8_t bonuses[5] = {0, 2, 2, 1, 1};
  for (uint8_t d = 1; d <= 4; ++d) {
    TProgram p;
    StartPlaying(d);
    p.RunFor(30);
    Game.PowerMode = true;
    Game.PowerStart = GetTickCount();
    Game.GhostsEaten = 3;
    Ghosts[1].Eaten = true;
    uint32_t start = Game.PowerStart;
    ASSERT_TRUE(p.RunUntilTrue([] { return !Game.PowerMode; }, 30000));
    uint32_t ended = GetTickCount();
    EXPECT_GT(ended - start, durations[d]) << int(d);
    EXPECT_LE(ended - start, durations[d] + 24u + 1u) << int(d);
    EXPECT_EQ(Game.GhostsEaten, 0);
    EXPECT_FALSE(Ghosts[1].Eaten);
    EXPECT_EQ(Player.SpeedBonus, bonuses[d]) << int(d);
  }
}

TEST(Tick, PowerModeOfExactlyItsDurationStillRuns) {
  TProgram p;
  StartPlaying(4);
  p.RunFor(30);
  // The next tick lands exactly 10000 ms after the power pill: not enough to end it.
  uint64_t due = Form1->Timer1->NextDue;
  Game.PowerMode = true;
  Game.PowerStart = uint32_t(due) - 10000;
  p.RunUntil(due);
  EXPECT_TRUE(Game.PowerMode);
  p.RunUntil(due + 24);
  EXPECT_FALSE(Game.PowerMode);
}

TEST(Tick, ClockWrapDoesNotDisturbTheIntervals) {
  TBootOptions o;
  o.StartTick = 0xFFFFFFFFull - 500;  // the 32-bit clock wraps half a second in
  TProgram p(o);
  StartPlaying(2);
  std::vector<uint32_t> steps = Changes(p, Game.LastGameStep, 1500);
  ASSERT_GT(steps.size(), 25u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(uint32_t(steps[i] - steps[i - 1]), 48u) << i;
}

TEST(Tick, HiddenWindowTakesNoStepsButEnterStillActs) {
  TProgram p;
  StartPlaying(4);
  p.RunFor(100);
  Game.Hidden = true;
  uint32_t step = Game.LastGameStep, second = Game.LastSecond, anim = Game.LastAnimStep;
  Game.PowerMode = true;
  Game.PowerStart = GetTickCount() - 20000;
  Form1->Edit1->SetEnabled(true);
  p.HoldKey(VK_RETURN, 100, 200);
  p.RunFor(3000);
  EXPECT_EQ(Game.LastGameStep, step);
  EXPECT_EQ(Game.LastSecond, second);
  EXPECT_EQ(Game.LastAnimStep, anim);
  EXPECT_TRUE(Game.PowerMode);
  EXPECT_FALSE(Form1->Edit1->Enabled());  // Enter ended the name entry
  // Shown again: one step of each kind at once, and the overdue power mode ends.
  Game.Hidden = false;
  p.RunFor(25);
  EXPECT_FALSE(Game.PowerMode);
  EXPECT_EQ(Game.LastGameStep, Game.LastSecond);
  EXPECT_EQ(Game.LastAnimStep, Game.LastSecond);
}

TEST(Tick, EnterWithTheFieldDisabledSavesNothing) {
  TProgram p;
  std::string before = ReadFile("HIGHSCORE.DAT");
  HighScores[1].Score = 4242;  // would reach the file with any save
  p.HoldKey(VK_RETURN, 0, 200);
  p.RunFor(300);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_EQ(ReadFile("HIGHSCORE.DAT"), before);
}

// On a screen where nothing moves the ticks are left out; input brings them back on the
// same grid, and a game in play gets every one.
TEST(Tick, IdleScreensSkipTicksThatPlayAndInputGet) {
  TProgram p;
  const uint64_t boot = p.Now();
  p.RunFor(10'000);  // the main menu, cursor resting
  const uint64_t idle = Application.SkippedTicks();
  EXPECT_GE(idle, 10'000u / 24 - 5);
  // A stud the cursor moves onto lights on the first tick at or after the move, as
  // with every tick run: the grid stays where the ticks at boot put it.
  const THotspot& h = Hotspots[4];
  const uint64_t move = p.Now() + 5;
  p.After(5, [&] { p.MoveCursor(h.X + h.W / 2, h.Y + h.H / 2); });
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.HoverItem == 4; }, 200));
  const uint64_t grid = boot + (move - boot + 23) / 24 * 24;
  EXPECT_EQ(p.Now(), grid);
  // Play: every tick runs, none is left out.
  p.ClickItem(4);
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Running; }));
  const uint64_t before = Application.SkippedTicks();
  p.RunFor(2'000);
  EXPECT_EQ(Application.SkippedTicks(), before);
}
