#!/usr/bin/env bash
# mrwuzzel.exe under Wine: the window's place, size and caption; the start screen's title
# bar, counters 3, 0 and 120 and menu panel pixel for pixel as the Linux build draws
# them, and the panel's texts where they belong (drawn by Windows' own text, so they are
# checked for where their ink is, not for FreeType's pixels); the default HIGHSCORE.DAT
# byte for byte the Linux build's; a drag by the title bar; F12 collapsing the window to
# height 0 and bringing it back 464 high and repainted; the close button, exit code 0.
#
# BUILD holds "mrwuzzel" (the .exe under Wine) and "mrwuzzel-sim" (the Linux build's).
BUILD=$1
source "$(dirname "$0")/../../e2e/lib.sh"

sim start <<'EOF_SIM'
0 cursor screen 40 40
500 screenshot start.png
600 quit
EOF_SIM

start_game  # finds the window by its caption "mr. Wuzzel"
eval "$(window_geometry)"
[[ $X == 260 && $Y == 152 && $WIDTH == 642 && $HEIGHT == 460 ]] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
# The big and the small icon (32 and 16 pixels under Wine) are the face drawn at those
# sizes, from the .exe's own icon, not one picture scaled.
window_icon_is 32 16 || fail "the window's icon is not the 32 and 16 pixel pictures (it holds: $(window_icon_sizes))"
snap start
for p in "2 2 ffffff" "300 2 ffffff" "2 300 ffffff" "2 457 ffffff" "640 300 808080" "300 458 808080" "640 3 808080"; do
  set -- $p
  pixel_is "$1" "$2" "$3" || fail "frame pixel ($1, $2) is $(pixel "$1" "$2"), not $3"
done
shows 3 3 140 60 "$ASSETS/title_bar.png" 0 0 || fail "the logo part of the title bar is not the title-bar picture"
shows 333 3 307 60 "$ASSETS/title_bar.png" 330 0 || fail "the buttons of the title bar are not the unlit picture"
(($(region_max 3 63 637 5) == 0)) || fail "the strip under the title bar is not black"
lives_shows 3 || fail "the lives box does not show 3"
score_shows 0 || fail "the score box does not show 0"
time_shows 120 || fail "the time box does not show 120"
start_ref=$(ref start/start.png)
shows_ref "$start_ref" 0 0 642 68 || fail "the title bar differs from the Linux build's (ref/start/start.png)"
# The panel and the background between the two columns of texts, and the rows under them.
shows_ref "$start_ref" 180 68 257 390 || fail "the menu panel differs from the Linux build's"
shows_ref "$start_ref" 3 330 637 128 || fail "the lower play area differs from the Linux build's"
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

# The default table, written at the first start, is the Linux build's byte for byte.
wait_for 10 test -s "$E2E_DIR/HIGHSCORE.DAT" || fail "no HIGHSCORE.DAT written on the first start"
[[ -s "$(ref start)/HIGHSCORE.DAT" ]] || fail "the Linux build wrote no HIGHSCORE.DAT"
cmp "$E2E_DIR/HIGHSCORE.DAT" "$(ref start)/HIGHSCORE.DAT" || fail "HIGHSCORE.DAT differs from the Linux build's"

# A drag by the title bar: the window follows the cursor (the press captures the mouse).
move_to 100 30
sleep 0.1
button_down 1
for step in 1 2 3 4 5; do xdotool mousemove_relative 8 5; sleep 0.03; done
wait_for 5 test "$(window_x),$(window_y)" == "300,177" ||
  { button_up; fail "dragged by (40, 25), the window went to $(window_x),$(window_y)"; }
button_up
sleep 0.2
[[ "$(window_x),$(window_y)" == "300,177" ]] || fail "the window moved on after the release"

# F12: a window 0 pixels high (Wine's X11 driver keeps a 1-pixel X window for it, and
# real Windows shows nothing at all), then back 464 high with the start screen.
timeout 5 xdotool windowfocus --sync "$WID" 2>/dev/null || true
hold F12 0.2
wait_for 5 test "$(window_height)" -le 1 || fail "F12 left the window $(window_height) high"
[[ "$(window_x),$(window_y)" == "300,177" ]] || fail "the collapsed window moved to $(window_x),$(window_y)"
sleep 0.3
hold F12 0.2
wait_for 5 test "$(window_height)" == 464 || fail "F12 brought the window back $(window_height) high, not 464"
park_cursor
wait_shows 5 back eval 'shows_ref "$start_ref" 0 0 642 68 && shows_ref "$start_ref" 180 68 257 390' ||
  fail "the window came back without its start screen"

click 605 17  # the close button
wait_exit 10
[[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after the close button"
passed
