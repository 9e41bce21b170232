// The main and settings pages, the hover test, and the settings page's commands.
#pragma once

#include <cstdint>

// Runs on every tick from Timer1Timer, before GameTick.
void UpdateHover();
// Called by the options button, "zurück" and at the end of a game without a high score.
void ShowMainMenu();
// Called by "Einstellungen".
void ShowSettingsMenu();
// The settings page's studs: item 4..7 chooses difficulty 1..4; "Geräusche AN/AUS"
// switches the sound. Both redraw the marks and show them at once.
void ChooseDifficulty(uint8_t item);
void ToggleSound();
