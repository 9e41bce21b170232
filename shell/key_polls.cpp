// The tick's key polls: the boss key, Enter at the end of a name entry, the help keys;
// and the pause key, which comes as the window's key press instead.
//
// The order of the rows is the order of the GetAsyncKeyState calls in every tick; a row
// whose When does not hold reads no key at all.
#include "shell/key_polls.h"

#include "help/help_page.h"
#include "highscores/screen.h"
#include "platform/core/toolkit/toolkit.h"
#include "shell/commands.h"
#include "shell/window_handling.h"
#include "state/form.h"
#include "state/game_state.h"

namespace {
bool Always() { return true; }
bool NameEntryOpen() { return Form1->Edit1->Enabled(); }
bool HelpOnScreen() { return Game.HelpShowing; }

// Both calls return only once F12 is up, so one press acts once.
void ToggleHidden() {
  if (Game.Hidden)
    RestoreWindow();
  else
    HideWindow(hmCollapse);
}

// Four independent rows, so a page and a line can scroll in one tick.
constexpr TKeyPoll kPolls[] = {
    {VK_F12, ppBeforePlay, Always, ToggleHidden},
    {VK_RETURN, ppBeforePlay, NameEntryOpen, EndNameEntry},
    {VK_PRIOR, ppAfterPlay, HelpOnScreen, [] { ScrollHelp(hcPageUp); }},
    {VK_NEXT, ppAfterPlay, HelpOnScreen, [] { ScrollHelp(hcPageDown); }},
    {VK_UP, ppAfterPlay, HelpOnScreen, [] { ScrollHelp(hcLineUp); }},
    {VK_DOWN, ppAfterPlay, HelpOnScreen, [] { ScrollHelp(hcLineDown); }},
};

bool KeyHeld(int vk) { return GetAsyncKeyState(vk) < 0; }
}  // namespace

const std::span<const TKeyPoll> TickKeyPolls = kPolls;

void RunKeyPolls(std::span<const TKeyPoll> polls, TPollPlace place) {
  for (const TKeyPoll& p : polls)
    if (p.Place == place && p.When() && KeyHeld(p.Key)) p.Act();
}

bool KeyPollWouldAct(std::span<const TKeyPoll> polls) {
  for (const TKeyPoll& p : polls)
    if (p.When() && KeyHeld(p.Key)) return true;
  return false;
}

// Not a poll: the window's own key presses, which the game never polls, so a recording
// made before the pause key replays as it did.
void TForm1::FormKeyDown(int vk) {
  if (vk == VK_ESCAPE || vk == VK_P) PauseKeyCommand();
}
