#!/usr/bin/env bash
# The real program: the start screen, a first start writing the default high-score file,
# and the close button ending the program with exit code 0.
BUILD=$1
source "$(dirname "$0")/lib.sh"

start_game
eval "$(window_geometry)"
[[ $X == 260 && $Y == 152 && $WIDTH == 642 && $HEIGHT == 460 ]] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
# The frame: white top and left, grey bottom and right, one pixel outside the back buffer.
for p in "2 2 ffffff" "300 2 ffffff" "2 300 ffffff" "640 300 808080" "300 458 808080"; do
  set -- $p
  pixel_is "$1" "$2" "$3" || fail "frame pixel ($1, $2) is $(pixel "$1" "$2"), not $3"
done
# Rows 60..64 of the back buffer (window 63..67) stay black; the title bar is drawn.
pixel_is 320 65 000000 || fail "the strip under the title bar is not black"
pixel_is_not 60 30 000000 || fail "no title bar"
wait_for 5 test -s "$E2E_DIR/HIGHSCORE.DAT" || fail "no HIGHSCORE.DAT written on the first start"
[[ $(stat -c %s "$E2E_DIR/HIGHSCORE.DAT") == 200 ]] || fail "HIGHSCORE.DAT is not 200 bytes"
shot start

click 605 17  # the close button
wait_exit 10
[[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after the close button"
echo "e2e $E2E_NAME: passed"
