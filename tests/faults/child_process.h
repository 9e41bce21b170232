// Runs a program as a child process with a changed environment and a timeout, and
// collects what it wrote; for the tests that start the real program (or this test
// program itself) under broken conditions.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TChildResult {
  bool Started = false;
  bool TimedOut = false;  // still running at the deadline (then stopped by the caller's signal)
  bool Exited = false;    // exited on its own (or after the stop signal) with ExitCode
  int ExitCode = -1;
  int Signal = 0;  // the signal that ended it, if one did
  std::string Out, Err;
};

struct TChildOptions {
  std::vector<std::string> Args;                            // Args[0] is the program
  std::vector<std::pair<std::string, std::string>> SetEnv;  // set before the start
  std::vector<std::string> UnsetEnv;
  std::string Folder;  // working folder; "" keeps ours
  int TimeoutMs = 10'000;
  int StopSignal = SIGKILL;  // sent at the timeout
  // Called in the parent once the child runs (e.g. to drive its window); may return
  // early. The child is stopped with StopSignal after it when it still runs at the
  // timeout.
  std::function<void(pid_t)> WhileRunning;
  // Asked while the child runs, with what it has written so far, every 100 ms until it
  // says yes; then OnReady runs once (e.g. to drive the window, then stop the child).
  std::function<bool(pid_t, const TChildResult&)> Ready;
  std::function<void(pid_t)> OnReady;
};

inline uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1'000'000;
}

inline TChildResult RunChild(const TChildOptions& o) {
  TChildResult r;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const auto& [k, v] : o.SetEnv) setenv(k.c_str(), v.c_str(), 1);
    for (const auto& k : o.UnsetEnv) unsetenv(k.c_str());
    if (!o.Folder.empty() && chdir(o.Folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const auto& a : o.Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  r.Started = true;
  close(out[1]);
  close(err[1]);
  const uint64_t deadline = MonotonicMs() + uint64_t(o.TimeoutMs);
  if (o.WhileRunning) o.WhileRunning(pid);

  // Reads both pipes until the child closes them or the deadline passes.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.Out, &r.Err};
  int open = 2;
  bool ready = false;
  uint64_t nextAsk = 0;
  while (open > 0) {
    const uint64_t now = MonotonicMs();
    if (now >= deadline) {
      r.TimedOut = true;
      kill(pid, o.StopSignal);
      break;
    }
    if (o.Ready && !ready && now >= nextAsk) {
      nextAsk = now + 100;
      if (o.Ready(pid, r)) {
        ready = true;
        if (o.OnReady) o.OnReady(pid);
        continue;
      }
    }
    const uint64_t wait =
        o.Ready && !ready ? std::min<uint64_t>(deadline - now, 100) : deadline - now;
    if (poll(fds, 2, int(wait)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // After a stop the child may still say goodbye: read what is left, briefly.
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0) continue;
    const uint64_t until = MonotonicMs() + 3000;
    while (MonotonicMs() < until) {
      pollfd one = {fds[i].fd, POLLIN, 0};
      if (poll(&one, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) break;
      sinks[i]->append(buf, size_t(n));
    }
    close(fds[i].fd);
  }
  int status = 0;
  const uint64_t until = MonotonicMs() + 5000;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (MonotonicMs() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(10'000);
  }
  if (WIFEXITED(status)) {
    r.Exited = true;
    r.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.Signal = WTERMSIG(status);
  }
  return r;
}

// The folder of this test program, where the build puts the game too.
inline std::string BuildFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

inline int CountLines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  if (!s.empty() && s.back() != '\n') ++n;
  return n;
}
