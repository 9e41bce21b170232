// The program on a machine that lacks something: no display, no audio device, no font.
// It must start where it can (silent, or without text) and say once what is missing, and
// where it cannot (no display) end at once with one clear line.
//
// The real program (built beside this test) runs as a child with a changed environment
// and a timeout; the tests that need a display skip when DISPLAY is not set. The font
// test also runs the headless program in a child: this test program itself, started
// again with a font configuration that lists no fonts.
// Only on Linux: forks, and takes the display, the audio and the fonts away.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <string>

#include "platform/core/draw/gdi.h"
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

  // The real program under changed surroundings. Once its window is up and what it
  // wrote on stderr satisfies saidEnough, a game is started (which plays a sound,
  // where xdotool can click) and the program gets a TERM, which it must take as a close.
  // Nothing is timed but the generous limit for all of it.
  TChildResult RunGameUntil(std::function<bool(const std::string& err)> saidEnough,
                            std::vector<std::pair<std::string, std::string>> env,
                            std::vector<std::string> args = {}) {
    TChildOptions o;
    o.Args = args.empty() ? std::vector<std::string>{GamePath()} : args;
    o.SetEnv = std::move(env);
    o.SetEnv.push_back({"MRWUZZEL_NO_MESSAGE_BOX", "1"});
    o.SetEnv.push_back({"LSAN_OPTIONS", "suppressions=" + LeakSuppressions});
    o.Folder = Folder;
    o.TimeoutMs = 60'000;
    o.StopSignal = SIGKILL;
    o.Ready = [saidEnough](pid_t pid, const TChildResult& sofar) {
      if (!saidEnough(sofar.Err)) return false;
      const std::string search = "xdotool search --all --pid " + std::to_string(pid) +
                                 " --name '^mr\\. Wuzzel$' >/dev/null 2>&1";
      return std::system(search.c_str()) == 0;
    };
    Ready = false;
    o.OnReady = [this](pid_t pid) {
      Ready = true;
      // "neues Spiel" (item 4, window (214, 168) with the window at (260, 152)) plays
      // a sound, then the round's reveal runs.
      std::system("xdotool mousemove 474 320 sleep 0.2 click 1 sleep 0.3 >/dev/null 2>&1");
      kill(pid, SIGTERM);
    };
    return RunChild(o);
  }

  std::string Folder, NoFontsConfig, LeakSuppressions;
  bool Ready = false;  // the window came up and the program had said what was expected
};

TEST_F(EnvironmentFaults, WithoutADisplayTheProgramEndsWithOneClearLine) {
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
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
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
  const TChildResult r =
      RunGameUntil([](const std::string&) { return true; }, {{"SDL_AUDIODRIVER", "nonexistent"}});
  EXPECT_TRUE(Ready) << "no window, exit " << r.ExitCode << ", signal " << r.Signal << ": "
                     << r.Err;
  EXPECT_TRUE(r.Exited && r.ExitCode == 0)
      << "exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_LE(Occurrences(r.Err, "audio"), 1) << r.Err;
}

// Without any font the real program runs and names the missing package once.
TEST_F(EnvironmentFaults, WithoutFontsTheGameRunsAndNamesTheMissingPackageOnce) {
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
  const TChildResult r = RunGameUntil(
      [](const std::string& err) { return err.find(kFontPackage) != std::string::npos; },
      {{"FONTCONFIG_FILE", NoFontsConfig}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_TRUE(Ready) << "no window or no font line, exit " << r.ExitCode << ", signal " << r.Signal
                     << ": " << r.Err;
  EXPECT_TRUE(r.Exited && r.ExitCode == 0)
      << "exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_EQ(Occurrences(r.Err, kFontPackage), 1) << r.Err;
}

// Without a session bus in the environment, the D-Bus library would launch one before
// the program even handles TERM (dbus-launch grabs the X server and starts a daemon, for
// seconds on a busy machine). A dbus-launch that would hang shows whether it is asked.
TEST_F(EnvironmentFaults, NoSessionBusIsLaunchedAtStartUp) {
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
  const std::string bin = Folder + "/bin", asked = Folder + "/dbus-launch-was-run";
  std::filesystem::create_directory(bin);
  std::ofstream(bin + "/dbus-launch") << "#!/bin/sh\ntouch '" << asked << "'\nsleep 30\n";
  std::filesystem::permissions(bin + "/dbus-launch", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const TChildResult r = RunGameUntil(
      [](const std::string&) { return true; },
      {{"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")}, {"SDL_AUDIODRIVER", "dummy"}}, {});
  EXPECT_TRUE(Ready) << "no window, exit " << r.ExitCode << ", signal " << r.Signal << ": "
                     << r.Err;
  EXPECT_TRUE(r.Exited && r.ExitCode == 0)
      << "exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_FALSE(std::filesystem::exists(asked)) << "dbus-launch was run";
}

// A tight descriptor limit: raised to the hard limit where that is higher, and below 64
// free descriptors the program stops with one line before the font library ever runs
// (which would otherwise write a cache listing every font as empty).
TEST_F(EnvironmentFaults, ATightDescriptorLimitIsRaisedOrStopsBeforeTheFontLibrary) {
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
  const std::string config = Folder + "/fonts.conf", cache = Folder + "/fc-cache";
  std::ofstream(config)
      << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         "<fontconfig><dir>/usr/share/fonts</dir><cachedir>"
      << cache << "</cachedir></fontconfig>\n";
  for (const char* limit : {"12", "40"}) {
    SCOPED_TRACE(limit);
    TChildOptions o;
    o.Args = {"/bin/sh", "-c", std::string("ulimit -n ") + limit + " && exec '" + GamePath() + "'"};
    o.SetEnv = {{"MRWUZZEL_NO_MESSAGE_BOX", "1"},
                {"FONTCONFIG_FILE", config},
                {"SDL_AUDIODRIVER", "dummy"}};
    o.Folder = Folder;
    o.TimeoutMs = 20'000;
    const TChildResult r = RunChild(o);
    ASSERT_TRUE(r.Exited) << "timed out: " << r.TimedOut << ", signal " << r.Signal;
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_EQ(CountLines(r.Err), 1) << r.Err;
    EXPECT_EQ(r.Err.rfind("mrwuzzel: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find("ulimit -n"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(cache)) << "the font library ran and wrote a cache";
    EXPECT_FALSE(std::filesystem::exists(Folder + "/HIGHSCORE.DAT")) << "start-up went on";
  }
  // Only the soft limit tight: the program raises it and runs with its fonts.
  if (!HaveDisplay()) return;
  const TChildResult r =
      RunGameUntil([](const std::string&) { return true; }, {{"SDL_AUDIODRIVER", "dummy"}},
                   {"/bin/sh", "-c", "ulimit -Sn 12 && exec '" + GamePath() + "'"});
  EXPECT_TRUE(Ready) << "no window, exit " << r.ExitCode << ", signal " << r.Signal << ": "
                     << r.Err;
  EXPECT_TRUE(r.Exited && r.ExitCode == 0)
      << "exit " << r.ExitCode << ", signal " << r.Signal << ": " << r.Err;
  EXPECT_EQ(r.Err, "");
}

// The program's own messages in German under a German locale, in English otherwise;
// the system's reasons follow the same language. The German locale is generated by
// tools/install-deps.sh.
TEST_F(EnvironmentFaults, MessagesAreGermanUnderAGermanLocale) {
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
  if (!german)
    GTEST_SKIP() << "no German locale here (tools/install-deps.sh generates de_DE.UTF-8)";
  freelocale(german);
  const struct {
    std::vector<std::pair<std::string, std::string>> Env;
    const char* Says;
  } cases[] = {
      {{{"LANGUAGE", "de"}, {"LC_ALL", "de_DE.UTF-8"}, {"LANG", ""}},
       "mrwuzzel: kann keine Anzeige öffnen: keine Anzeige gefunden"},
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}},
       "mrwuzzel: kann keine Anzeige öffnen"},
      {{{"LANGUAGE", "de"}, {"LC_ALL", ""}, {"LANG", "C"}},
       "mrwuzzel: cannot open a display: no display found"},
      {{{"LANGUAGE", ""}, {"LC_ALL", "fr_FR.UTF-8"}, {"LANG", ""}},
       "mrwuzzel: cannot open a display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    TChildOptions o;
    o.Args = {GamePath()};
    o.UnsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LC_MESSAGES"};
    o.SetEnv = c.Env;
    o.Folder = Folder;
    const TChildResult r = RunChild(o);
    EXPECT_EQ(CountLines(r.Err), 1) << r.Err;
    EXPECT_EQ(r.Err.rfind(c.Says, 0), 0u) << r.Err;
  }
  // A file message, with the system's reason, where a display lets the program start.
  if (!HaveDisplay()) return;
  std::filesystem::create_directory_symlink("HIGHSCORE.DAT", Folder + "/HIGHSCORE.DAT");
  const TChildResult r =
      RunGameUntil([](const std::string& err) { return err.find('\n') != std::string::npos; },
                   {{"LANGUAGE", "de"}, {"LC_ALL", "de_DE.UTF-8"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(r.Err,
            "mrwuzzel: " + Folder +
                "/HIGHSCORE.DAT: die Datei lässt sich nicht öffnen: Zu "
                "viele Ebenen aus symbolischen Links; die eingebaute Tabelle wird verwendet\n");

  // The line about sound, with its reason: no device opens (ALSA without any device in
  // its configuration), or the sound system does not start (a driver SDL lacks), whose
  // detail is SDL's own.
  const struct {
    const char* Driver;
    const char* Says;
  } sound[] = {
      {"alsa", "mrwuzzel: keine Soundkarte nutzbar, das Spiel läuft ohne Ton (kein Gerät lässt "
               "sich öffnen)\n"},
      {"nonexistent", "mrwuzzel: keine Soundkarte nutzbar, das Spiel läuft ohne Ton (das "
                      "Tonsystem startet nicht: "},
  };
  std::filesystem::remove(Folder + "/HIGHSCORE.DAT");
  for (const auto& c : sound) {
    SCOPED_TRACE(c.Driver);
    const TChildResult s = RunGameUntil(
        [](const std::string& err) { return err.find('\n') != std::string::npos; },
        {{"LANGUAGE", "de"}, {"LC_ALL", "de_DE.UTF-8"}, {"SDL_AUDIODRIVER", c.Driver},
         {"ALSA_CONFIG_PATH", "/dev/null"}});
    EXPECT_EQ(s.Err.rfind(c.Says, 0), 0u) << s.Err;
    EXPECT_EQ(CountLines(s.Err), 1) << s.Err;
  }
}

// Memory runs out at start-up: whatever fails to be allocated, the program ends with one
// line and a non-zero exit, never with a crash or an abort.
TEST_F(EnvironmentFaults, OutOfMemoryAtStartUpEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limits here";
#endif
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  if (access(GamePath().c_str(), X_OK) != 0)
    GTEST_SKIP() << "the game is not built beside the tests";
  // Limits (KiB of address space) at which the libraries load but the game's pictures,
  // surfaces or form cannot all be allocated.
  for (const char* kib : {"26000", "28000", "30000"}) {
    SCOPED_TRACE(kib);
    TChildOptions o;
    o.Args = {"/bin/sh", "-c", std::string("ulimit -v ") + kib + " && exec '" + GamePath() + "'"};
    o.SetEnv = {{"MRWUZZEL_NO_MESSAGE_BOX", "1"}, {"SDL_AUDIODRIVER", "dummy"}};
    o.Folder = Folder;
    o.TimeoutMs = 20'000;
    o.StopSignal = SIGTERM;
    const TChildResult r = RunChild(o);
    EXPECT_EQ(r.Signal, 0) << "ended by signal " << r.Signal << ": " << r.Err;
    ASSERT_TRUE(r.Exited) << "timed out: " << r.TimedOut;
    EXPECT_NE(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(CountLines(r.Err), 1) << r.Err;
    EXPECT_EQ(r.Err.rfind("mrwuzzel: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find("out of memory"), std::string::npos) << r.Err;
  }
}

// The help page is nothing but text: once it has slid in, the play area shows text
// exactly where it differs from the bare background.
bool HelpPageShowsText() {
  TProgram p;
  p.ClickItem(7);  // "Anleitung"
  if (!p.RunUntilTrue([] { return Game.HelpShowing && !Game.Busy; })) return true;
  p.HoldKey(VK_NEXT, 0, 100);  // a few more pages, many more fonts
  p.RunFor(300);
  const TSurface shown = BackBufferImage()->Bitmap;
  PaintBackground(mpNone);
  const TSurface& bare = BackBufferImage()->Bitmap;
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

// Out of file descriptors, the fonts cannot be opened: the program says so as it is, and
// does not send the player after font packages that are installed.
TEST_F(EnvironmentFaults, WithoutFreeDescriptorsTheFontsAreNotCalledMissing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need free descriptors (a pipe per memory probe)";
#endif
  TChildOptions o;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  o.Args = {std::string(self, size_t(n)), "--gtest_filter=FaultsChild.HelpPageWithoutDescriptors"};
  o.SetEnv = {{kChildMode, "no-descriptors"}};
  o.Folder = Folder;
  o.TimeoutMs = 60'000;
  const TChildResult r = RunChild(o);
  ASSERT_TRUE(r.Exited) << r.Out << r.Err;
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("[  PASSED  ] 1 test"), std::string::npos) << r.Out;
  EXPECT_EQ(Occurrences(r.Err, std::string("cannot open the fonts, texts will not be shown: ") +
                                   std::strerror(EMFILE)),
            1)
      << r.Err;
  EXPECT_EQ(Occurrences(r.Err, kFontPackage), 0) << r.Err;
}

TEST(FaultsChild, HelpPageWithoutDescriptors) {
  const char* mode = std::getenv(kChildMode);
  if (!mode || std::string(mode) != "no-descriptors") GTEST_SKIP() << "runs only as a child";
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
  const int code = errno;
  std::optional<TProgram> p;
  p.emplace();      // no font file, no high-score file can be opened
  p->ClickItem(7);  // "Anleitung"
  p->RunFor(1500);
  for (int fd : taken) close(fd);  // the test folder can be removed again
  p.reset();
  EXPECT_EQ(code, EMFILE);
}

}  // namespace
