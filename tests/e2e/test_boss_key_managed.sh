#!/usr/bin/env bash
# The real program under a window manager, at scale 1 and 2: after F12 has hidden the
# window and brought it back, the form is still where the window is. The options
# button lights under the cursor (and nothing lights with the cursor just outside the
# window, at the place twice as far from the screen's corner), "neues Spiel" starts a
# game, "optionen" brings up the main page, and the close button ends the program.
BUILD=$1
source "$(dirname "$0")/lib.sh"

start_window_manager

sim menu <<'EOF'
0 cursor screen 40 40
500 screenshot main.png
600 quit
EOF
# Where the texts are another font engine's, the panel between them.
main_page=$PLAY_AREA
texts_as_sim || main_page="180 68 257 390"
main_page_shown() { shows_ref "$(ref menu/main.png)" $main_page; }
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
options_lit() { shows 351 17 74 33 "$ASSETS/options_lit.png" 0 0; }
options_unlit() { shows 351 17 74 33 "$ASSETS/title_bar.png" 348 14; }
wm_state() { xprop -id "$WID" WM_STATE | sed -n 's/.*window state: //p'; }

# check_after_f12 SCALE
check_after_f12() {
  E2E_SCALE=$1
  GAME_ARGS=()
  (($1 > 1)) && GAME_ARGS=(--scale "$1")
  start_game
  wait_for 5 test "$(wm_state)" == Normal || fail "scale $1: the window manager does not manage the window"
  local x0 y0
  x0=$(window_x) y0=$(window_y)
  focus_game  # under Wine the game sees keys only while one of its windows has the focus
  f12_hides || fail "scale $1: F12 did not hide the window"
  sleep 0.3
  f12_brings_back real_height_is $((464 * $1)) || fail "scale $1: F12 did not bring the window back"
  [[ "$(window_x) $(window_y)" == "$x0 $y0" ]] ||
    fail "scale $1: the window came back at $(window_x) $(window_y), not $x0 $y0"

  # Where a form that took its place twice would see the options button: just
  # outside the window, down and right of it.
  local c=($(item_centre 1))
  pointer_to $((2 * x0 + $1 * c[0])) $((2 * y0 + $1 * c[1]))
  sleep 0.3
  snap outside-$1
  options_unlit || fail "scale $1: the options button lit with the cursor outside the window"

  hover_item 1
  wait_shows 3 "hover-$1" options_lit || fail "scale $1: the options button does not light under the cursor after F12"
  click_item 4  # "neues Spiel"
  wait_shows 10 "revealed-$1" eval 'level1_shown && hero_at 0 12 132' ||
    fail "scale $1: a click on \"neues Spiel\" after F12 did not start a game"
  click_item 1  # "optionen"
  park_cursor
  wait_shows 5 "options-$1" main_page_shown || fail "scale $1: a click on \"optionen\" after F12 did not bring up the main page"
  click_item 3  # the close button
  wait_exit 10
  [[ $GAME_RC == 0 ]] || fail "scale $1: exit code $GAME_RC after the close button"
}

check_after_f12 1
check_after_f12 2
passed
