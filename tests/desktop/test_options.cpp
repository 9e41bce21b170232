// The command line: what each form asks for, and one clear line for every bad one.
// Only on Linux: the Linux build's command line, with its folders and X options.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "shell/options.h"

namespace {
// Checks ParseCommandLine and the texts printed around it, without opening a window. Single
// command lines go through this helper, which puts the program's name in front as argv[0]; the two
// table tests build the same argv from their rows and compare the resulting TCommandLine field by
// field. The argv made here has no null after its last entry, so the parser has to go by the
// count: a lone "--scale" gives a count of 2, and argv[2] would lie past the end. The last test
// takes the version, usage and error texts as strings.
TCommandLine Parse(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"mrwuzzel"};
  argv.insert(argv.end(), args);
  return ParseCommandLine(int(argv.size()), argv.data());
}
}  // namespace

TEST(Options, NoneMeansPlayInTheCurrentFolderAtTheDesktopsScale) {
  TCommandLine cl = Parse({});
  EXPECT_EQ(cl.Action, TCommandLine::Play);
  EXPECT_EQ(cl.DataFolder, TCommandLine::CurrentFolder);
  EXPECT_EQ(cl.Backend.Scale, 0);
}

TEST(Options, GoodForms) {
  struct Case {
    // Holds only the arguments; the loop below adds the program's name.
    std::vector<const char*> args;
    TCommandLine::TAction action;
    // 0 stands for a command line without --scale; the values given in the rows run from 1 to 4.
    int scale;
    TCommandLine::TDataFolder folder;
    // Compared only when folder is GivenFolder, so the "a" in the row that ends in --xdg-data is
    // not checked.
    std::string dir;
  } cases[] = {
      {{"--help"}, TCommandLine::Help, 0, TCommandLine::CurrentFolder, ""},
      {{"-h"}, TCommandLine::Help, 0, TCommandLine::CurrentFolder, ""},
      {{"--scale", "2", "-h"}, TCommandLine::Help, 2, TCommandLine::CurrentFolder, ""},
      {{"--version"}, TCommandLine::Version, 0, TCommandLine::CurrentFolder, ""},
      {{"--version", "--help"}, TCommandLine::Help, 0, TCommandLine::CurrentFolder, ""},
      {{"--scale", "1"}, TCommandLine::Play, 1, TCommandLine::CurrentFolder, ""},
      {{"--scale=4"}, TCommandLine::Play, 4, TCommandLine::CurrentFolder, ""},
      {{"--scale", "2", "--scale", "3"}, TCommandLine::Play, 3, TCommandLine::CurrentFolder, ""},
      {{"--data-dir", "/tmp/x y"}, TCommandLine::Play, 0, TCommandLine::GivenFolder, "/tmp/x y"},
      {{"--data-dir=rel/dir"}, TCommandLine::Play, 0, TCommandLine::GivenFolder, "rel/dir"},
      // A value is taken as it is, even one that looks like an option or a shell word.
      {{"--data-dir", "--help"}, TCommandLine::Play, 0, TCommandLine::GivenFolder, "--help"},
      {{"--data-dir", "$(rm -rf ~)"},
       TCommandLine::Play,
       0,
       TCommandLine::GivenFolder,
       "$(rm -rf ~)"},
      {{"--xdg-data"}, TCommandLine::Play, 0, TCommandLine::UserFolder, ""},
      // The last folder option counts.
      {{"--data-dir", "a", "--xdg-data"}, TCommandLine::Play, 0, TCommandLine::UserFolder, "a"},
      {{"--xdg-data", "--scale", "2", "--data-dir", "b"},
       TCommandLine::Play,
       2,
       TCommandLine::GivenFolder,
       "b"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"mrwuzzel"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    TCommandLine cl = ParseCommandLine(int(argv.size()), argv.data());
    // Labels a failure with the row's first argument; the test for empty keeps a row without
    // arguments from reading args[0].
    std::string what = c.args.empty() ? "" : c.args[0];
    // Problem is printed too, so a good form that gets refused shows the parser's reason.
    EXPECT_EQ(cl.Action, c.action) << what << " " << cl.Problem;
    EXPECT_EQ(cl.Backend.Scale, c.scale) << what;
    EXPECT_EQ(cl.DataFolder, c.folder) << what;
    if (c.folder == TCommandLine::GivenFolder) {
      EXPECT_EQ(cl.DataDir, c.dir) << what;
    }
  }
}

TEST(Options, FullscreenOnlyWhenAsked) {
  EXPECT_FALSE(Parse({}).Backend.Fullscreen);
  // The flag stands between other options to show that it takes no value: if it swallowed the next
  // argument, --xdg-data would be lost and the folder check below would fail.
  TCommandLine cl = Parse({"--scale", "2", "--fullscreen", "--xdg-data"});
  EXPECT_EQ(cl.Action, TCommandLine::Play);
  EXPECT_TRUE(cl.Backend.Fullscreen);
  EXPECT_EQ(cl.Backend.Scale, 2);
  EXPECT_EQ(cl.DataFolder, TCommandLine::UserFolder);
}

TEST(Options, BadFormsNameWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    // The whole message, compared exactly, so a change of wording in the parser has to be made
    // here too. For "--scale=2x" it names the option and the value apart, while "-h=1" is quoted
    // whole as unknown.
    std::string problem;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      // -h is --help; other short options are not known.
      {{"-x"}, "unknown option '-x'"},
      {{"-h=1"}, "unknown option '-h=1'"},
      {{"--scale=2x"}, "option '--scale' takes a whole number from 1 to 4, not '2x'"},
      {{"--scale", "0"}, "option '--scale' takes a whole number from 1 to 4, not '0'"},
      {{"--scale", "5"}, "option '--scale' takes a whole number from 1 to 4, not '5'"},
      {{"--scale", "-1"}, "option '--scale' takes a whole number from 1 to 4, not '-1'"},
      {{"--scale", "02"}, "option '--scale' takes a whole number from 1 to 4, not '02'"},
      {{"--scale", ""}, "option '--scale' takes a whole number from 1 to 4, not ''"},
      {{"--scale"}, "option '--scale' needs a value (1 to 4)"},
      {{"--data-dir"}, "option '--data-dir' needs a folder"},
      {{"--data-dir="}, "option '--data-dir' needs a folder, not an empty name"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--xdg-data=/tmp"}, "option '--xdg-data' takes no value"},
      {{"--fullscreen=yes"}, "option '--fullscreen' takes no value"},
      {{"level1.map"}, "unexpected argument 'level1.map' (the game takes no files)"},
      // A bad option after --help still is one: the command line is wrong as a whole.
      {{"--help", "--nope"}, "unknown option '--nope'"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"mrwuzzel"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    TCommandLine cl = ParseCommandLine(int(argv.size()), argv.data());
    // Reads args[0] without a test for empty, so each row needs at least one argument.
    EXPECT_EQ(cl.Action, TCommandLine::Error) << c.args[0];
    EXPECT_EQ(cl.Problem, c.problem);
  }
}

TEST(Options, Texts) {
  EXPECT_EQ(VersionText(), std::string("mrwuzzel (mr. Wuzzel) ") + PROJECT_VERSION + "\n");
  const std::string usage = UsageText();
  // Looks only for each option's spelling somewhere in the usage text, so its order and
  // explanations may change freely.
  for (const char* option :
       {"--scale N", "--data-dir DIR", "--xdg-data", "-h, --help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  const std::string error = ErrorText("unknown option '--x'");
  // The error is the program's name, the problem and a line break, then the complete usage text;
  // comparing with the usage fetched above keeps this valid when that text changes.
  EXPECT_EQ(error, "mrwuzzel: unknown option '--x'\n" + usage);
}
