// Running mrwuzzel-sim from tests: a fresh folder with the script and the given files,
// the run (tests/sim/sim_spawn.h), and what the run left there.
#include "tests/sim/sim_run.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tests/sim/sim_keep.h"
#include "tests/sim/sim_spawn.h"

namespace fs = std::filesystem;

namespace {
// A folder of our own in the temporary folder, readable by us alone: a random name, and
// made by us (create_directory fails where the name is taken).
fs::path FreshFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = std::to_string(random()) + "-" + std::to_string(random());
    const fs::path dir = fs::temp_directory_path() / ("mrwuzzel-sim-" + name);
    if (fs::create_directory(dir)) {
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
      return dir;
    }
  }
  throw std::runtime_error("cannot make a folder");
}
}  // namespace

TSimRun RunSim(const std::string& script, const std::map<std::string, std::string>& files,
               bool tickSkipping) {
  TSimSpawn how;
  how.TickSkipping = tickSkipping;
  return RunSimAs(how, script, files);
}

TSimRun RunSimAs(const TSimSpawn& how, const std::string& script,
                 const std::map<std::string, std::string>& files) {
  const fs::path dir = FreshFolder();
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
  const bool scripted = std::find(how.Args.begin(), how.Args.end(), "script.txt") != how.Args.end();
  if (scripted || !script.empty()) std::ofstream(dir / "script.txt") << script;
  TSimRun run;
  run.ExitCode = SpawnSim(dir, how);
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string name = e.path().filename().string();
    if (name == "stderr.txt")
      run.Stderr = s.str();
    else if (name == "stdout.txt") {
      // Lines end in '\n' alone, also where the runner writes text as Windows does.
      run.Stdout = s.str();
      std::erase(run.Stdout, '\r');
    }
    else if (name != "script.txt")
      run.Files[name] = s.str();
  }
  KeepRunFolder(dir, run.ExitCode);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return run;
}

std::string JsonField(const std::string& json, const std::string& path) {
  size_t pos = 0;
  std::string rest = path;
  while (true) {
    const size_t dot = rest.find('.');
    // Built by appending: GCC 12 at -O3 takes "\"" + substr(...) for an overlapping copy
    // (-Wrestrict, a false alarm).
    std::string key = "\"";
    key.append(rest, 0, dot).append("\":");
    pos = json.find(key, pos);
    if (pos == std::string::npos) return "";
    pos += key.size();
    if (dot == std::string::npos) break;
    rest = rest.substr(dot + 1);
  }
  size_t end = json.find_first_of(",}]", pos);
  return json.substr(pos, end - pos);
}
