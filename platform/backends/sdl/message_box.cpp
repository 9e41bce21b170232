// The box process: this program started again with the box's text in its environment.
// A static initialiser sees it before main runs, shows the box and exits.
//
// The box process leads a process group of its own (SDL may fork a helper to draw the
// box) and asks the kernel for a TERM when the game dies, KILL included; on TERM, INT
// or HUP it takes its whole group down at once.
#include "platform/backends/sdl/message_box.h"

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr const char* kTextVariable = "MRWUZZEL_MESSAGE_BOX_TEXT";
constexpr const char* kTitleVariable = "MRWUZZEL_MESSAGE_BOX_TITLE";
constexpr const char* kParentVariable = "MRWUZZEL_MESSAGE_BOX_PARENT";

void EndTheGroup(int) {
  // Only a group of its own: never the game's.
  if (::getpgrp() == ::getpid()) ::kill(0, SIGKILL);
  ::_exit(0);
}

// Runs in the box process only, before main.
struct TBoxProcess {
  TBoxProcess() {
    const char* text = std::getenv(kTextVariable);
    if (!text) return;
    // Not started as a box (the variables come from elsewhere): the game starts.
    const char* parent = std::getenv(kParentVariable);
    if (!parent) return;
    // The game may have gone before the death signal was asked for.
    if (std::atol(parent) != long(::getppid())) ::_exit(0);
    struct sigaction sa {};
    sa.sa_handler = EndTheGroup;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
    const char* title = std::getenv(kTitleVariable);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title ? title : "", text, nullptr);
    ::_exit(0);  // nothing of the game's start-up or shut-down runs here
  }
} BoxProcess;

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The first bytes of word that make at most width characters.
size_t Utf8Prefix(const std::string& word, size_t width) {
  size_t chars = 0, i = 0;
  for (; i < word.size(); ++i) {
    if ((static_cast<unsigned char>(word[i]) & 0xC0) != 0x80) {
      if (chars == width) break;
      ++chars;
    }
  }
  return i;
}
}  // namespace

std::string WrapText(const std::string& text, size_t width) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::string out, line;
  auto flush = [&] {
    if (line.empty()) return;
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  for (std::string w : words) {
    while (Utf8Length(w) > width) {
      flush();
      const size_t cut = Utf8Prefix(w, width);
      line = w.substr(0, cut);
      w.erase(0, cut);
      flush();
    }
    if (!line.empty() && Utf8Length(line) + 1 + Utf8Length(w) > width) flush();
    line += (line.empty() ? "" : " ") + w;
  }
  flush();
  return out;
}

TMessageBox::~TMessageBox() { Close(); }

bool TMessageBox::Showing() {
  if (FPid < 0) return false;
  int status;
  if (::waitpid(FPid, &status, WNOHANG) == 0) return true;
  FPid = -1;
  return false;
}

void TMessageBox::Close() {
  if (FPid < 0) return;
  ::kill(-FPid, SIGKILL);
  ::kill(FPid, SIGKILL);
  int status;
  ::waitpid(FPid, &status, 0);
  FPid = -1;
}

bool TMessageBox::Show(const std::string& title, const std::string& text) {
  if (Showing()) return false;
  const std::string parent = std::to_string(::getpid());
  const std::string wrapped = WrapText(text, 60);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::setenv(kTextVariable, wrapped.c_str(), 1);
    ::setenv(kTitleVariable, title.c_str(), 1);
    ::setenv(kParentVariable, parent.c_str(), 1);
    // The box has nothing to say on the game's terminal.
    char* const argv[] = {const_cast<char*>("mrwuzzel"), nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // also here: whichever runs first
  FPid = pid;
  return true;
}
