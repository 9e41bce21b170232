// The start-up feedback's parts without X: which names from the launcher are passed on,
// the environment after taking one, and the message as its pieces carry it.
// Only on Linux: the SDL backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backends/sdl/startup_notice.h"

namespace {

TEST(StartupNotice, NamesAreTakenWhenTheyArePrintableUtf8OfALauncher_sLength) {
  struct Case {
    std::string Id;
    bool Fit;
  } cases[] = {
      {"launcher-4321-host-mrwuzzel-0_TIME123456", true},
      {"with space and \"quotes\" and back\\slash", true},
      {"Gr\xc3\xa4usche \xe2\x82\xac \xf0\x9f\x98\x80", true},  // ä, €, an emoji
      {std::string(1024, 'a'), true},
      {"", false},
      {std::string(1025, 'a'), false},
      {"line\nbreak", false},
      {"tab\there", false},
      {"bell\x07", false},
      {"delete\x7f", false},
      {"latin1 \xe4", false},              // not UTF-8
      {"cut \xc3", false},                 // a sequence cut short
      {"overlong \xc0\xaf", false},        // '/' in two bytes
      {"overlong \xe0\x80\xaf", false},
      {"surrogate \xed\xa0\x80", false},
      {"beyond \xf4\x90\x80\x80", false},  // past U+10FFFF
      {"C1 control \xc2\x85", false},      // NEL
      {"stray \x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StartupIdFit(c.Id), c.Fit) << c.Id;
}

TEST(StartupNotice, TakingTheNameLeavesItOutOfTheEnvironmentOfProgramsStartedLater) {
  bool refused = true;
  unsetenv("DESKTOP_STARTUP_ID");
  EXPECT_EQ(TakeStartupId(refused), "");
  EXPECT_FALSE(refused);

  setenv("DESKTOP_STARTUP_ID", "menu-1_TIME7", 1);
  EXPECT_EQ(TakeStartupId(refused), "menu-1_TIME7");
  EXPECT_FALSE(refused);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);

  setenv("DESKTOP_STARTUP_ID", "evil\n", 1);
  EXPECT_EQ(TakeStartupId(refused), "");
  EXPECT_TRUE(refused);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);

  setenv("DESKTOP_STARTUP_ID", "", 1);  // set but empty: no start to end
  EXPECT_EQ(TakeStartupId(refused), "");
  EXPECT_FALSE(refused);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
}

TEST(StartupNotice, TheRemoveMessageQuotesTheNameAndEscapesQuotesAndBackslashes) {
  EXPECT_EQ(StartupRemoveMessage("menu-1_TIME7"), "remove: ID=\"menu-1_TIME7\"");
  EXPECT_EQ(StartupRemoveMessage("a \"b\" c\\d"), "remove: ID=\"a \\\"b\\\" c\\\\d\"");
}

TEST(StartupNotice, TheMessageTravelsInPiecesOfTwentyBytesEndingInANul) {
  for (size_t n : {0u, 1u, 19u, 20u, 21u, 39u, 40u, 41u}) {
    const std::string message(n, 'x');
    const auto pieces = StartupMessagePieces(message);
    ASSERT_EQ(pieces.size(), n / 20 + 1) << n;
    std::string all;
    for (const std::string& p : pieces) {
      EXPECT_EQ(p.size(), 20u);
      all += p;
    }
    EXPECT_EQ(all.substr(0, n), message);
    EXPECT_EQ(all.substr(n), std::string(all.size() - n, '\0')) << n;
  }
}

}  // namespace
