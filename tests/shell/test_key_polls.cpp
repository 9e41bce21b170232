// The keys the tick polls: every key it acts on keeps the tick from being left out, and
// a key that does nothing leaves it quiet; the tick and its quiet check walk one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_page.h"
#include "shell/key_polls.h"
#include "shell/main_loop.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace {

enum TScreen { scMenu, scNameEntry, scHelp };

const char* ScreenName(TScreen s) {
  return s == scMenu ? "the main menu" : s == scNameEntry ? "a name entry" : "the help page";
}

void Show(TProgram& p, TScreen s) {
  if (s == scNameEntry) Form1->Edit1->SetEnabled(true);
  if (s == scHelp) {
    Game.HelpTopLine = 30;  // room to scroll both ways
    ScrollHelp(hcShow);
  }
  p.RunFor(100);
}

// What a tick can change through a key: the window's visibility, the name entry, the
// help page's top line.
struct TKeyEffects {
  bool Hidden, EntryOpen;
  uint16_t TopLine;
  bool operator==(const TKeyEffects&) const = default;
};
TKeyEffects Effects() { return {Game.Hidden, Form1->Edit1->Enabled(), Game.HelpTopLine}; }

struct TCase {
  int Key;
  TScreen Screen;
  bool Acts;
};
const TCase kCases[] = {
    // The boss key acts everywhere.
    {VK_F12, scMenu, true},
    {VK_F12, scNameEntry, true},
    {VK_F12, scHelp, true},
    // Enter only ends an open name entry.
    {VK_RETURN, scNameEntry, true},
    {VK_RETURN, scMenu, false},
    {VK_RETURN, scHelp, false},
    // The scroll keys only scroll the help page.
    {VK_PRIOR, scHelp, true},
    {VK_NEXT, scHelp, true},
    {VK_UP, scHelp, true},
    {VK_DOWN, scHelp, true},
    {VK_PRIOR, scMenu, false},
    {VK_NEXT, scNameEntry, false},
    {VK_UP, scMenu, false},
    {VK_DOWN, scNameEntry, false},
    // The hero's other keys are read by the game step alone, which needs a round in play.
    {VK_LEFT, scHelp, false},
    {VK_RIGHT, scMenu, false},
};

}  // namespace

TEST(KeyPolls, AKeyKeepsTheTickAwakeExactlyWhenTheTickActsOnIt) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE("key " + std::to_string(c.Key) + " on " + ScreenName(c.Screen));
    TProgram p;
    Show(p, c.Screen);
    TTickState state{};
    ASSERT_TRUE(TickQuietState(state));  // nothing held, nothing moving
    const TKeyEffects before = Effects();
    p.PressKey(c.Key);
    EXPECT_EQ(TickQuietState(state), !c.Acts);
    p.After(60, [&] { p.ReleaseKey(c.Key); });
    p.RunFor(200);
    EXPECT_EQ(!(Effects() == before), c.Acts);
  }
}

TEST(KeyPolls, EveryKeyTheTickPollsHasACaseWhereItActs) {
  ASSERT_FALSE(TickKeyPolls.empty());
  for (const TKeyPoll& poll : TickKeyPolls) {
    bool covered = false;
    for (const TCase& c : kCases) covered = covered || (c.Key == poll.Key && c.Acts);
    EXPECT_TRUE(covered) << "key " << poll.Key;
  }
}

namespace {
// A table of the test's own: rows that note when they are asked and when they act.
std::vector<std::string> Log;
bool Open = false;
const TKeyPoll kOwnPolls[] = {
    {VK_LEFT, ppBeforePlay,
     [] {
       Log.push_back("when left");
       return true;
     },
     [] { Log.push_back("left"); }},
    {VK_RIGHT, ppAfterPlay,
     [] {
       Log.push_back("when right");
       return Open;
     },
     [] { Log.push_back("right"); }},
};
}  // namespace

// A row added to a table is both polled at its place and seen by the quiet check, with
// its condition, in table order.
TEST(KeyPolls, TheTickAndTheQuietCheckWalkTheSameRows) {
  TProgram p;
  Log.clear();
  Open = false;
  EXPECT_FALSE(KeyPollWouldAct(kOwnPolls));
  EXPECT_EQ(Log, (std::vector<std::string>{"when left", "when right"}));

  // A held key whose condition fails is neither acted on nor keeps the tick awake.
  p.PressKey(VK_RIGHT);
  Log.clear();
  EXPECT_FALSE(KeyPollWouldAct(kOwnPolls));
  RunKeyPolls(kOwnPolls, ppAfterPlay);
  EXPECT_EQ(Log, (std::vector<std::string>{"when left", "when right", "when right"}));

  // With the condition met it does both, and only at its own place.
  Open = true;
  Log.clear();
  EXPECT_TRUE(KeyPollWouldAct(kOwnPolls));
  RunKeyPolls(kOwnPolls, ppBeforePlay);
  RunKeyPolls(kOwnPolls, ppAfterPlay);
  EXPECT_EQ(Log, (std::vector<std::string>{"when left", "when right", "when left", "when right",
                                           "right"}));

  // The quiet check stops at the first key down.
  p.PressKey(VK_LEFT);
  Log.clear();
  EXPECT_TRUE(KeyPollWouldAct(kOwnPolls));
  EXPECT_EQ(Log, (std::vector<std::string>{"when left"}));
  p.ReleaseKey(VK_LEFT);
  p.ReleaseKey(VK_RIGHT);
}
