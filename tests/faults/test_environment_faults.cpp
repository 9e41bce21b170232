// The program on a machine that lacks something: no display, no audio device, no font.
// It must start where it can (silent, or without text) and say once what is missing, and
// where it cannot (no display) end at once with one clear line.
//
// The real program (built beside this test) runs as a child with a changed environment
// and a timeout; the tests that need a display skip when DISPLAY is not set. The font
// test also runs the headless program in a child: this test program itself, started
// again with a font configuration that lists no fonts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi.h"
#include "presentation/play_area.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/faults/child_process.h"
#include "tests/support/program.h"

namespace {

constexpr const char* kFontPackage = "fonts-dejavu-core";
constexpr const char* kChildMode = "MRWUZZEL_FAULTS_CHILD";

std::string GamePath() { return BuildFolder() + "/mrwuzzel"; }

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

int Occurrences(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// A scratch folder for a child to run in (the program writes its high-score file there)
// and a font configuration that lists no font folder at all.
class EnvironmentFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/mrwuzzel-env-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    Folder = templ;
    NoFontsConfig = Folder + "/no-fonts.conf";
    std::ofstream(NoFontsConfig) << "<?xml version=\"1.0\"?>\n"
                                    "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                    "<fontconfig><cachedir>"
                                 << Folder << "/fc-cache</cachedir></fontconfig>\n";
    // Under LeakSanitizer the real program reports what the system libraries keep at
    // exit (SDL's D-Bus connection, fontconfig's parsed configuration); not ours.
    LeakSuppressions = Folder + "/lsan.supp";
    std::ofstream(LeakSuppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // The real program under changed surroundings, stopped with SIGTERM after it has run
  // for runMs (window up, a game started to make it play a sound where xdotool can).
  TChildResult RunGameFor(int runMs, std::vector<std::pair<std::string, std::string>> env) {
    TChildOptions o;
    o.Args = {GamePath()};
    o.SetEnv = std::move(env);
    o.SetEnv.push_back({"MRWUZZEL_NO_MESSAGE_BOX", "1"});
    o.SetEnv.push_back({"LSAN_OPTIONS", "suppressions=" + LeakSuppressions});
    o.Folder = Folder;
    o.TimeoutMs = runMs + 15'000;
    o.StopSignal = SIGKILL;
    o.WhileRunning = [&, runMs](pid_t pid) {
      const uint64_t end = MonotonicMs() + uint64_t(runMs);
      bool clicked = false;
      while (MonotonicMs() < end) {
        usleep(100'000);
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {  // ended early: report it as it is
          DiedEarly = true;
          EarlyStatus = status;
          return;
        }
        // "neues Spiel" (item 4, window (214, 168) with the window at (260, 152)) plays
        // a sound, then the round's reveal runs.
        if (!clicked && MonotonicMs() + uint64_t(runMs) / 2 > end && access("/usr/bin/xdotool", X_OK) == 0) {
          clicked = true;
          std::system("xdotool mousemove 474 320 sleep 0.2 click 1 >/dev/null 2>&1");
        }
      }
      kill(pid, SIGTERM);
    };
    DiedEarly = false;
    TChildResult r = RunChild(o);
    if (DiedEarly) {
      r.Exited = WIFEXITED(EarlyStatus);
      r.ExitCode = r.Exited ? WEXITSTATUS(EarlyStatus) : -1;
      r.Signal = WIFSIGNALED(EarlyStatus) ? WTERMSIG(EarlyStatus) : 0;
    }
    return r;
  }

  std::string Folder, NoFontsConfig, LeakSuppressions;
  bool DiedEarly = false;
  int EarlyStatus = 0;
};

TEST_F(EnvironmentFaults, WithoutADisplayTheProgramEndsWithOneClearLine) {
  if (access(GamePath().c_str(), X_OK) != 0) GTEST_SKIP() << "the game is not built beside the tests";
  TChildOptions o;
  o.Args = {GamePath()};
  o.UnsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  o.SetEnv = {{"MRWUZZEL_NO_MESSAGE_BOX", "1"}};
  o.Folder = Folder;
  o.TimeoutMs = 20'000;
  const TChildResult r = RunChild(o);
  ASSERT_TRUE(r.Exited) << "timed out: " << r.TimedOut << ", signal " << r.Signal;
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_EQ(CountLines(r.Err), 1) << r.Err;
  EXPECT_NE(r.Err.find("display"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
}

// Without a sound device the game plays silently: it starts, runs a game and ends when
// asked to, saying at most once that it is silent.
TEST_F(EnvironmentFaults, WithoutAnAudioDeviceTheGamePlaysSilently) {
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  if (access(GamePath().c_str(), X_OK) != 0) GTEST_SKIP() << "the game is not built beside the tests";
  const TChildResult r = RunGameFor(3000, {{"SDL_AUDIODRIVER", "nonexistent"}});
  EXPECT_FALSE(DiedEarly) << "ended early, exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_TRUE(r.Exited && r.ExitCode == 0) << "exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_LE(Occurrences(r.Err, "audio"), 1) << r.Err;
}

// Without any font the real program runs and names the missing package once.
TEST_F(EnvironmentFaults, WithoutFontsTheGameRunsAndNamesTheMissingPackageOnce) {
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  if (access(GamePath().c_str(), X_OK) != 0) GTEST_SKIP() << "the game is not built beside the tests";
  const TChildResult r =
      RunGameFor(3000, {{"FONTCONFIG_FILE", NoFontsConfig}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_FALSE(DiedEarly) << "ended early, exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_TRUE(r.Exited && r.ExitCode == 0) << "exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_EQ(Occurrences(r.Err, kFontPackage), 1) << r.Err;
}

// The help page is nothing but text: once it has slid in, the play area shows text
// exactly where it differs from the bare background.
bool HelpPageShowsText() {
  TProgram p;
  p.ClickItem(7);  // "Anleitung"
  if (!p.RunUntilTrue([] { return Game.HelpShowing && !Game.Busy; })) return true;
  p.HoldKey(VK_NEXT, 0, 100);  // a few more pages, many more fonts
  p.RunFor(300);
  const TSurface shown = Form1->Image1->Bitmap;
  PaintBackground(mpNone);
  const TSurface& bare = Form1->Image1->Bitmap;
  for (int y = 70; y < 450; ++y)
    for (int x = 0; x < 630; ++x)
      if (shown.Pixel(x, y) != bare.Pixel(x, y)) return true;
  return false;
}

// Without any font the headless program runs through the help page, draws no text and
// says once which package is missing. The child is this test program again.
TEST_F(EnvironmentFaults, WithoutFontsTheHeadlessProgramDrawsNoTextAndSaysSoOnce) {
  TChildOptions o;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  o.Args = {std::string(self, size_t(n)), "--gtest_filter=FaultsChild.HelpPageWithoutFonts"};
  o.SetEnv = {{kChildMode, "no-fonts"}, {"FONTCONFIG_FILE", NoFontsConfig}};
  o.Folder = Folder;
  o.TimeoutMs = 60'000;
  const TChildResult r = RunChild(o);
  ASSERT_TRUE(r.Exited) << r.Out << r.Err;
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("[  PASSED  ] 1 test"), std::string::npos) << r.Out;
  EXPECT_EQ(Occurrences(r.Err, kFontPackage), 1) << r.Err;

  // The same look with the fonts of this machine shows the text: the check can fail.
  if (std::getenv("FONTCONFIG_FILE") == nullptr) {
    EXPECT_TRUE(HelpPageShowsText());
  }
}

// Runs only as the child of the test above.
TEST(FaultsChild, HelpPageWithoutFonts) {
  const char* mode = std::getenv(kChildMode);
  if (!mode || std::string(mode) != "no-fonts") GTEST_SKIP() << "runs only as a child";
  EXPECT_FALSE(HelpPageShowsText());
}

}  // namespace
