#!/usr/bin/env bash
# The real program: the start screen (place and size, the window's icon, frame, title bar,
# counters 3, 0 and 120, the main page), a first start writing the default high-score
# file, byte for byte the headless build's, a drag by the title bar, F12 collapsing the
# window and bringing it back 464 high and repainted, and the close button ending the
# program with exit code 0. Where the panel's texts come from the system's own font
# engine (Windows'), they are checked for where their ink is, not for FreeType's pixels.
BUILD=$1
source "$(dirname "$0")/lib.sh"

sim start <<'EOF_SIM'
0 cursor screen 40 40
500 screenshot start.png
600 quit
EOF_SIM
start_ref=$(ref start/start.png)
# start_screen_shown: the start screen as the headless build draws it, pixel for pixel:
# all of it, or where the texts are another font engine's, the title bar, the panel
# between the two columns of texts and the rows under them.
start_screen_shown() {
  if texts_as_sim; then
    shows_ref "$start_ref"
  else
    shows_ref "$start_ref" 0 0 642 68 && shows_ref "$start_ref" 180 68 257 390 && shows_ref "$start_ref" 3 330 637 128
  fi
}

start_game  # finds the window by its caption "mr. Wuzzel"
eval "$(window_geometry)"
[[ $X == 260 && $Y == 152 && $WIDTH == 642 && $HEIGHT == 460 ]] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
# Windows' big and small icon (32 and 16 pixels under Wine) are the face drawn at those
# sizes, from the .exe's own icon, not one picture scaled (the Linux icon: test_window.sh).
if [[ $E2E_SYSTEM == windows ]]; then
  window_icon_is 32 16 || fail "the window's icon is not the 32 and 16 pixel pictures (it holds: $(window_icon_sizes))"
fi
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
# The main page: the panel with its seven texts, over the tiled background.
start_screen_shown || fail "the start screen differs from the headless one (ref/start/start.png)"
for s in 4 5 6 7 8 9 10 11; do stud_unlit $s || fail "stud $s is lit or not the panel's"; done
# The texts: right-aligned 20 pixels left of the studs 4..7, left-aligned 45 pixels
# right of 8..10, in white ink (which may reach a pixel beyond the pen, as a glyph's
# side bearing allows).
for s in 4 5 6 7; do
  r=(${HOTSPOTS[$s]})
  (($(colour_count $((r[0] - 110)) $((r[1] + 3)) 90 18 ffffff) > 20)) || fail "no text left of stud $s"
  (($(colour_count $((r[0] - 18)) $((r[1] + 3)) 12 18 ffffff) == 0)) || fail "text of stud $s reaches past its right end"
done
for s in 8 9 10; do
  r=(${HOTSPOTS[$s]})
  (($(colour_count $((r[0] + 45)) $((r[1] + 3)) 90 18 ffffff) > 20)) || fail "no text right of stud $s"
  (($(colour_count $((r[0] + 32)) $((r[1] + 3)) 11 18 ffffff) == 0)) || fail "text of stud $s starts before its left end"
done
r=(${HOTSPOTS[11]})
(($(colour_count $((r[0] + 45)) $((r[1] + 3)) 90 18 ffffff) == 0)) || fail "the main page has a text at stud 11"

# A first start in an empty folder writes the default table at once, the headless
# build's byte for byte.
wait_for 10 test -s "$E2E_DIR/HIGHSCORE.DAT" || fail "no HIGHSCORE.DAT written on the first start"
[[ $(stat -c %s "$E2E_DIR/HIGHSCORE.DAT") == 200 ]] || fail "HIGHSCORE.DAT is not 200 bytes"
expected="Zappo|1000|1 Mumpf|900|1 Quirl|800|1 Bommel|700|1 Klecks|600|1 Fussel|500|1 Wibbel|400|1 Schnuff|300|1 Kruemel|200|1 Trudel|100|1"
table=$(highscores "$E2E_DIR/HIGHSCORE.DAT" | tr '\n' ' ')
[[ "$table" == "$expected " ]] || fail "HIGHSCORE.DAT holds: $table"
[[ -s "$(ref start)/HIGHSCORE.DAT" ]] || fail "the headless build wrote no HIGHSCORE.DAT"
cmp "$E2E_DIR/HIGHSCORE.DAT" "$(ref start)/HIGHSCORE.DAT" || fail "HIGHSCORE.DAT differs from the headless build's"

# A drag by the title bar: the window follows the cursor and keeps its offset (the press
# captures the mouse).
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
start_screen_shown || fail "the dragged window does not show the start screen"

# F12 collapses the window where it stands, and brings it back 464 high with the start
# screen.
focus_game || fail "the window does not get the keyboard focus for F12"
f12_hides || fail "F12 left the window $(window_height) high"
[[ "$(window_x),$(window_y)" == "300,177" ]] || fail "the collapsed window moved to $(window_x),$(window_y)"
sleep 0.3
f12_brings_back real_height_is 464 || fail "F12 brought the window back $(window_height) high, not 464"
park_cursor
wait_shows 5 back eval 'shows_ref "$start_ref" 0 0 642 68 && shows_ref "$start_ref" 180 68 257 390' ||
  fail "the window came back without its start screen"

click 605 17  # the close button
wait_exit 10
[[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after the close button"
passed
