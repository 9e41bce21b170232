// Runs the scenario runner on a script in a fresh folder and collects what it wrote.
#pragma once

#include <map>
#include <string>

#include "tests/sim/sim_spawn.h"

struct TSimRun {
  int ExitCode = -1;
  std::string Stdout, Stderr;
  std::map<std::string, std::string> Files;  // name -> bytes, every file the run left
};

// script: the text of the script; files: what to put into the folder first;
// tickSkipping false: every timer tick runs (MRWUZZEL_TICK_SKIPPING=0).
TSimRun RunSim(const std::string& script, const std::map<std::string, std::string>& files = {},
               bool tickSkipping = true);
// The same with the runner started as how says (script.txt is written when the arguments
// name it or script is not empty).
TSimRun RunSimAs(const TSimSpawn& how, const std::string& script,
                 const std::map<std::string, std::string>& files = {});
// A field of a JSON dump, by a path like "Game.Level" or "Player.Col" (numbers and
// booleans only): a small reader for the runner's own flat output.
std::string JsonField(const std::string& json, const std::string& path);
