#!/usr/bin/env bash
# mrwuzzel.exe under Wine and openbox, as the Linux build's test_window_moved.sh at scale
# 1: moved by `xdotool windowmove` and by an Alt+drag, the window answers the mouse where
# it is now (hover, a click on "neues Spiel", the title-bar drag from its new place) and
# F12 brings it back there. Wine turns the X server's ConfigureNotify into the window's
# WM_WINDOWPOSCHANGED.
MOVED_AT_SCALE_1_ONLY=1 E2E_NAME=test_wine_moved exec bash "$(dirname "$0")/../../e2e/test_window_moved.sh" "$@"
