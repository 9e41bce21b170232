#!/usr/bin/env bash
# The real program under a window manager that moves its window: after `xdotool
# windowmove` and after an Alt+drag by openbox, at scale 1 and 2, the studs light under
# the cursor where the window is now, a click on "neues Spiel" starts a game, the
# title-bar drag moves the window on from where it stands (no jump back to the old
# place), and F12 hides it and brings it back there.
BUILD=$1
source "$(dirname "$0")/lib.sh"

start_window_manager
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
at() { [[ "$(window_x) $(window_y)" == "$1 $2" ]]; }

# check_moved SCALE X Y: the window moved by the window manager to the screen place (X, Y).
check_moved() {
  E2E_SCALE=$1
  GAME_ARGS=()
  (($1 > 1)) && GAME_ARGS=(--scale "$1")
  local x=$2 y=$3
  start_game
  xdotool windowmove "$WID" "$x" "$y"
  wait_for 5 at "$x" "$y" || fail "xdotool did not move the window to ($x, $y): $(window_x) $(window_y)"
  hover_item 4
  wait_shows 3 "hover-$1" stud_lit 4 || fail "scale $1: the stud under the cursor did not light after the move"
  click_item 4  # "neues Spiel"
  wait_shows 10 "revealed-$1" eval 'level1_shown && hero_at 0 12 132' ||
    fail "scale $1: a click on \"neues Spiel\" after the move did not start a game"

  # The title bar dragged by (30, 20) program pixels.
  move_to 100 10
  sleep 0.15
  button_down 1
  sleep 0.1
  xdotool mousemove_relative -- $((30 * $1)) $((20 * $1))
  wait_for 5 at $((x + 30 * $1)) $((y + 20 * $1)) ||
    fail "scale $1: the drag from ($x, $y) left the window at $(window_x) $(window_y)"
  button_up
  x=$((x + 30 * $1)) y=$((y + 20 * $1))

  # Alt+drag: openbox moves the window itself.
  pointer_to $((x + 200)) $((y + 200))
  xdotool keydown alt mousedown 1
  local k
  for k in 1 2 3 4 5; do
    sleep 0.05
    xdotool mousemove_relative -- -30 -20
  done
  sleep 0.2
  xdotool mouseup 1 keyup alt
  wait_for 5 at $((x - 150)) $((y - 100)) || fail "scale $1: the Alt+drag left the window at $(window_x) $(window_y)"
  x=$((x - 150)) y=$((y - 100))
  focus_game
  f12_hides || fail "scale $1: F12 did not hide the window"
  sleep 0.3
  f12_brings_back real_height_is $((464 * $1)) || fail "scale $1: F12 did not bring the window back"
  at "$x" "$y" || fail "scale $1: F12 brought the window back at $(window_x) $(window_y), not ($x, $y)"
  hover_item 1
  wait_shows 3 "after-$1" eval 'level1_shown' || fail "scale $1: the game is not shown after F12"
  shot "moved-$1"
  stop_game
}

check_moved 1 700 500
check_moved 2 301 201
passed
