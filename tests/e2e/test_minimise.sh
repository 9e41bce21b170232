#!/usr/bin/env bash
# The real program under a window manager: the hide button minimises the window and the
# game stands still; brought back (as from the task bar) the window is still 460 high
# and play goes on at once, without F12, repainted; the next click acts.
BUILD=$1
source "$(dirname "$0")/lib.sh"

# Minimising needs a window manager; this test brings its own and ends it.
start_window_manager

wm_state() { xprop -id "$WID" WM_STATE | sed -n 's/.*window state: //p'; }
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }

start_game
wait_for 5 test "$(wm_state)" == Normal || fail "the window manager does not manage the window"
click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"
hold Up 0.9
wait_shows 3 walked eval 'hero_at 0 10 44 && score_shows 4' || fail "the hero did not walk to (0, 10)"

click_item 2  # the hide button
wait_for 5 test "$(wm_state)" == Iconic || fail "the hide button did not minimise the window (state $(wm_state))"
window_unmapped || fail "the minimised window is still shown"
hold Down 0.5  # minimised: nothing moves
sleep 0.5

xdotool windowactivate --sync "$WID" 2>/dev/null || true
wait_for 5 test "$(wm_state)" == Normal || fail "activating did not bring the window back (state $(wm_state))"
wait_for 5 window_mapped || fail "the window is not shown again"
[[ $(window_height) == 460 ]] || fail "the window came back $(window_height) high, not 460"
wait_shows 5 restored eval 'level1_shown && hero_at 0 10 44 && score_shows 4' || fail "the game is not where it was"
hold Down 1.9
wait_shows 3 moved eval 'hero_at 0 15 88 && score_shows 10' || fail "play did not go on: Down did not walk the hero to (0, 15)"

sim menu <<'EOF'
0 cursor screen 40 40
500 screenshot main.png
600 quit
EOF
click_item 1  # "optionen"
park_cursor
# Where the texts are another font engine's, the panel between them.
main_page=$PLAY_AREA
texts_as_sim || main_page="180 68 257 390"
wait_shows 5 options shows_ref "$(ref menu/main.png)" $main_page ||
  fail "the first click after the window came back (\"optionen\") did not bring up the main page"
passed
