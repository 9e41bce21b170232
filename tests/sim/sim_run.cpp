// Running mrwuzzel-sim from tests.
#include "tests/sim/sim_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/sim/sim_keep.h"

namespace fs = std::filesystem;

TSimRun RunSim(const std::string& script, const std::map<std::string, std::string>& files,
               bool tickSkipping) {
  char templ[] = "/tmp/mrwuzzel-sim-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("cannot make a folder");
  fs::path dir = templ;
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
  std::ofstream(dir / "script.txt") << script;
  std::string cmd = "cd '" + dir.string() + "' && " + (tickSkipping ? "" : "MRWUZZEL_TICK_SKIPPING=0 ") +
                    "'" SIM_PATH "' script.txt 2>stderr.txt";
  TSimRun run;
  int status = std::system(cmd.c_str());
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string name = e.path().filename().string();
    if (name == "stderr.txt")
      run.Stderr = s.str();
    else if (name != "script.txt")
      run.Files[name] = s.str();
  }
  KeepRunFolder(dir, run.ExitCode);
  fs::remove_all(dir);
  return run;
}

std::string JsonField(const std::string& json, const std::string& path) {
  size_t pos = 0;
  std::string rest = path;
  while (true) {
    size_t dot = rest.find('.');
    std::string key = "\"" + rest.substr(0, dot) + "\":";
    pos = json.find(key, pos);
    if (pos == std::string::npos) return "";
    pos += key.size();
    if (dot == std::string::npos) break;
    rest = rest.substr(dot + 1);
  }
  size_t end = json.find_first_of(",}]", pos);
  return json.substr(pos, end - pos);
}
