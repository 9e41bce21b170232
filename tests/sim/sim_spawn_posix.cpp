// Starting mrwuzzel-sim on POSIX: fork and exec, with no shell between (the folder's name
// is never read as a command).
// Only on Linux: fork and exec.
#include "tests/sim/sim_spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

int SpawnSim(const std::filesystem::path& dir, const TSimSpawn& how) {
  const bool tickSkipping = how.TickSkipping;
  // Everything the child needs is made before the fork: after it, only calls that are
  // safe in a copy of a process that may have had other threads.
  const std::string folder = dir.string();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (tickSkipping || std::strncmp(*e, "MRWUZZEL_TICK_SKIPPING=", 23) != 0) env.push_back(*e);
  if (!tickSkipping) env.push_back("MRWUZZEL_TICK_SKIPPING=0");
  for (const auto& [name, value] : how.Env) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = how.Args;
  // MRWUZZEL_SIM_RUNNER names another runner of the same command line, so the suite can
  // hold the browser build's runner under node to the same checks (tests/web/sim_crosscheck.sh).
  const char* other = std::getenv("MRWUZZEL_SIM_RUNNER");
  std::string sim = other && *other ? other : SIM_PATH;
  std::vector<char*> argv{sim.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start mrwuzzel-sim");
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    execve(sim.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for mrwuzzel-sim");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
