// What the hotspots do, and what follows a game: the one place where the screens
// switch to each other. The menu pages open the game, the high-score table and the help
// page, and the end of a game opens the table or the main page, all through here, so
// none of those screens needs to know the others.
#include "shell/commands.h"

#include "game/round_flow.h"
#include "help/help_page.h"
#include "highscores/screen.h"
#include "menus/menu_pages.h"
#include "presentation/menu_panel.h"
#include "presentation/sound_effects.h"
#include "shell/replay_keeper.h"
#include "shell/window_handling.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/sounds.h"

namespace {
// One stud's command on a page: its sound is requested first, then the action runs.
// PlaySoundEffect itself stays silent while sound is off.
struct TPageCommand {
  uint8_t Sound;                 // 0: none
  void (*Action)(uint8_t item);  // nullptr: the stud does nothing
  bool (*Enabled)();             // nullptr: always; otherwise neither sound nor action
};

void NewGameAction(uint8_t) {
  GameBegins();
  NewGame();
}
void ContinueAction(uint8_t) { ContinueGame(); }
bool GamePaused() { return Game.CanContinue; }
void HighScoresAction(uint8_t) { ShowHighScores(); }
void HelpAction(uint8_t) { ScrollHelp(hcShow); }  // from the line it was last left at
void SettingsAction(uint8_t) { ShowSettingsMenu(); }
void MainMenuAction(uint8_t) { ShowMainMenu(); }
void CollapseAction(uint8_t) { HideWindow(hmCollapse); }
void CloseAction(uint8_t) { Form1->Close(); }
void SoundAction(uint8_t) { ToggleSound(); }

// By item 4..11; items 0..3 are the title bar's and never looked up here.
// clang-format off
const TPageCommand MainPageCommands[kHotspotCount + 1] = {
    {}, {}, {}, {},
    /*  4 "neues Spiel"      */ {sndXtra, NewGameAction, nullptr},
    /*  5 "weiterspielen"    */ {sndReco, ContinueAction, GamePaused},
    /*  6 "Highscore"        */ {sndSchalter1, HighScoresAction, nullptr},
    /*  7 "Anleitung"        */ {sndReco, HelpAction, nullptr},
    /*  8 "Einstellungen"    */ {sndSchalter1, SettingsAction, nullptr},
    /*  9 "verstecken (F12)" */ {sndReco, CollapseAction, nullptr},
    /* 10 "Beenden"          */ {0, CloseAction, nullptr},
    /* 11 (no text)          */ {0, nullptr, nullptr},
};

const TPageCommand SettingsPageCommands[kHotspotCount + 1] = {
    {}, {}, {}, {},
    /*  4 "Training"         */ {sndSchalter2, ChooseDifficulty, nullptr},
    /*  5 "leicht"           */ {sndSchalter2, ChooseDifficulty, nullptr},
    /*  6 "schwer"           */ {sndSchalter2, ChooseDifficulty, nullptr},
    /*  7 "extrem"           */ {sndSchalter2, ChooseDifficulty, nullptr},
    /*  8 "Geräusche AN/AUS" */ {sndSchalter2, SoundAction, nullptr},
    /*  9 "zurück"           */ {sndSchalter1, MainMenuAction, nullptr},
    /* 10 "verstecken (F12)" */ {sndReco, CollapseAction, nullptr},
    /* 11 "Beenden"          */ {0, CloseAction, nullptr},
};
// clang-format on
void OptionsButton() {
  // Refused while a reveal, a round's end or the help slide-in runs.
  if (!Game.Busy) {
    PlaySoundEffect(sndSchalter2);
    ShowMainMenu();
  }
}
}  // namespace

void RunHotspotCommand(uint8_t item) {
  switch (item) {
    case 1: OptionsButton(); break;
    case 2:
      PlaySoundEffect(sndReco);
      HideWindow(hmMinimise);
      break;
    case 3: Form1->Close(); break;
  }

  // The page as it is now, after the title-bar button above.
  const TPageCommand* page = Game.MenuPage == mpMain       ? MainPageCommands
                             : Game.MenuPage == mpSettings ? SettingsPageCommands
                                                           : nullptr;
  if (!page || item < 4 || item > kHotspotCount) return;
  const TPageCommand& c = page[item];
  if (!c.Action || (c.Enabled && !c.Enabled())) return;
  if (c.Sound != 0) PlaySoundEffect(c.Sound);
  c.Action(item);
}

void PauseKeyCommand() {
  // Play only: on the menus, the table, the help page and in a name entry the options
  // button leads somewhere else than to a pause, and a key that surprises is worse than
  // none. A hidden window takes no keys.
  if (Game.Running && !Game.Hidden) OptionsButton();
}

void ShowGameEnd() {
  if (!CheckHighScore()) ShowMainMenu();
}
