#!/usr/bin/env bash
# mrwuzzel.exe under Wine, as the Linux build's test_fullscreen.sh on the screen of
# DISPLAY: F11 makes a borderless window covering the screen with the game centred at
# the largest whole scale, a click on "neues Spiel" starts a game, the drag moves
# nothing, F11 brings the window back; --fullscreen and Alt+Enter likewise.
FULLSCREEN_HERE=1 E2E_NAME=test_wine_fullscreen exec bash "$(dirname "$0")/../../e2e/test_fullscreen.sh" "$@"
