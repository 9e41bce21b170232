#!/usr/bin/env bash
# The real program resting on its start screen (its ticks left out, asleep until input)
# while another program has the keyboard focus: F12 still collapses the window and
# brings it back, each within moments, and the other program keeps the focus. Under
# Wine the press reaches the game only as the keyboard's raw input, which must wake it.
BUILD=$1
source "$(dirname "$0")/lib.sh"

start_game
park_cursor
pointer_to 40 40
other_program_takes_focus  # the game has been at rest since
sleep 1

f12_hides || fail "F12 beside the other program left the window $(real_height) high"
[[ $(xdotool getwindowfocus 2>/dev/null) == "$OTHER" ]] || fail "the other program lost the focus"
sleep 1
f12_brings_back real_height_is 464 || fail "F12 beside the other program brought the window back $(real_height) high"
# (The other program may cover it: that it comes back repainted, test_startup_close.sh sees.)
passed
