#!/usr/bin/env bash
# mrwuzzel.exe under Wine, resting on its start screen (its ticks left out, asleep until
# input) while Notepad has the keyboard focus: F12 still collapses the window and brings
# it back, each within moments. The press reaches the game only as the
# keyboard's raw input, which must wake it.
#
# BUILD holds "mrwuzzel" (the .exe under Wine) and "mrwuzzel-sim" (the Linux build's).
BUILD=$1
source "$(dirname "$0")/../../e2e/lib.sh"

start_game
park_cursor
pointer_to 40 40
# Notepad in the same Wine, with the focus; the game has been at rest since.
(cd "$E2E_DIR" && exec wine notepad >/dev/null 2>&1) &
HELPER_PIDS+=($!)
wait_for 20 xdotool search --name 'Notepad' || fail "Notepad did not open"
PAD=$(xdotool search --name 'Notepad' | head -1)
wait_for 10 bash -c "xdotool windowfocus '$PAD' 2>/dev/null; [[ \$(xdotool getwindowfocus 2>/dev/null) == '$PAD' ]]" ||
  fail "Notepad did not get the focus"
sleep 1

hold F12 0.2
wait_for 5 test "$(window_height)" -le 1 || fail "F12 beside Notepad left the window $(window_height) high"
[[ $(xdotool getwindowfocus 2>/dev/null) == "$PAD" ]] || fail "Notepad lost the focus"
sleep 1
hold F12 0.2
wait_for 5 test "$(window_height)" == 464 || fail "F12 beside Notepad brought the window back $(window_height) high"
# (Notepad covers it: that it comes back repainted, test_wine_start.sh sees.)
passed
