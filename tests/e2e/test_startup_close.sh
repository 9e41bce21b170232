#!/usr/bin/env bash
# The real program: the start screen (place and size, frame, title bar, counters 3, 0 and
# 120, the main page), a first start writing the default high-score file, a drag by the
# title bar, and the close button ending the program with exit code 0.
BUILD=$1
source "$(dirname "$0")/lib.sh"

sim start <<'EOF'
0 cursor screen 40 40
500 screenshot start.png
600 quit
EOF

start_game
eval "$(window_geometry)"
[[ $X == 260 && $Y == 152 && $WIDTH == 642 && $HEIGHT == 460 ]] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
snap start

# The frame: white top and left, grey bottom and right, one pixel outside the back buffer.
for p in "2 2 ffffff" "300 2 ffffff" "2 300 ffffff" "2 457 ffffff" "640 300 808080" "300 458 808080" "640 3 808080"; do
  set -- $p
  pixel_is "$1" "$2" "$3" || fail "frame pixel ($1, $2) is $(pixel "$1" "$2"), not $3"
done
# The title bar as drawn (its left 637 columns), the black strip under it (back-buffer
# rows 60..64), and the three counters, which show 3, 0 and 120 before any game.
shows 3 3 140 60 "$ASSETS/title_bar.png" 0 0 || fail "the logo part of the title bar is not the title-bar picture"
shows 333 3 307 60 "$ASSETS/title_bar.png" 330 0 || fail "the buttons of the title bar are not the unlit picture"
(($(region_max 3 63 637 5) == 0)) || fail "the strip under the title bar is not black"
lives_shows 3 || fail "the lives box does not show 3"
score_shows 0 || fail "the score box does not show 0"
time_shows 120 || fail "the time box does not show 120"
# The main page: the panel with its seven texts, over the tiled background, pixel for
# pixel as the headless build draws it.
shows_ref "$(ref start/start.png)" || fail "the start screen differs from the headless one (ref/start/start.png)"

# A first start in an empty folder writes the default table at once.
wait_for 5 test -s "$E2E_DIR/HIGHSCORE.DAT" || fail "no HIGHSCORE.DAT written on the first start"
[[ $(stat -c %s "$E2E_DIR/HIGHSCORE.DAT") == 200 ]] || fail "HIGHSCORE.DAT is not 200 bytes"
expected="Zappo|1000|1 Mumpf|900|1 Quirl|800|1 Bommel|700|1 Klecks|600|1 Fussel|500|1 Wibbel|400|1 Schnuff|300|1 Kruemel|200|1 Trudel|100|1"
table=$(highscores "$E2E_DIR/HIGHSCORE.DAT" | tr '\n' ' ')
[[ "$table" == "$expected " ]] || fail "HIGHSCORE.DAT holds: $table"

# A drag by the title bar: the window follows the cursor and keeps its offset.
move_to 100 30
sleep 0.1
button_down 1
for step in 1 2 3 4 5; do xdotool mousemove_relative 8 5; sleep 0.03; done
wait_for 5 test "$(window_x),$(window_y)" == "300,177" ||
  { button_up; fail "dragged by (40, 25), the window went to $(window_x),$(window_y)"; }
button_up
sleep 0.2
[[ "$(window_x),$(window_y)" == "300,177" ]] || fail "the window moved on after the release"
snap dragged
shows_ref "$(ref start/start.png)" || fail "the dragged window does not show the start screen"

click 605 17  # the close button
wait_exit 10
[[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after the close button"
passed
