// Finds a scenario script that clears level 1: plays the real game in-process on the
// headless backend, deciding at every cell with a small search over the board (the
// nearest pill, away from dangerous ghosts), and writes down every input as a script
// line for mrwuzzel-sim. The game is deterministic for a seed, so the script replays
// the same game in the runner.
#pragma once

#include <cstdint>
#include <string>

enum class TGoal {
  ClearLevelOne,  // until level 2 begins; losing a life fails
  GameOver,       // until the game is over, through every capture
};

struct TRoute {
  bool Reached = false;    // the goal was reached
  std::string Script;      // the inputs, as mrwuzzel-sim commands, from "seed N" on
  uint64_t ReachedAt = 0;  // virtual ms since start-up when it was reached
  uint16_t Score = 0;      // the game's score then
};

// Chooses the difficulty (1..4) on the settings page, plays "neues Spiel" with the given
// seed towards the goal; gives up after limitMs.
TRoute PlanGame(uint64_t seed, uint8_t difficulty, TGoal goal, uint64_t limitMs = 240'000);
