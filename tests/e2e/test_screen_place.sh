#!/usr/bin/env bash
# The window always on the screen: on an 800 x 600 screen the 642 x 460 window moves
# just enough to be wholly visible (158, 140), also inside a work area the desktop's
# panels leave (_NET_WORKAREA 0 0 800 560: at (158, 100)); an asked --scale 2 that does
# not fit says so in one line and opens at scale 1; the moved window answers the mouse
# (a click on "neues Spiel" starts a game). On the test's own screen (2048 x 1536 under
# ctest) --scale 3 opens centred.
BUILD=$1
source "$(dirname "$0")/lib.sh"

level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
place_is() { [[ "$(window_x) $(window_y) $(window_geometry | sed -n 's/^WIDTH=//p') $(window_height)" == "$1" ]]; }

# --scale 3, centred on the screen of DISPLAY where it does not fit at three times the
# design's place.
screen_size
if ((SW >= 3 * 642 && SH >= 3 * 460)); then
  E2E_SCALE=3 GAME_ARGS=(--scale 3)
  start_game
  place_is "$(((SW - 1926) / 2)) $(((SH - 1380) / 2)) 1926 1380" ||
    fail "at scale 3 the window is not centred on the ${SW} x $SH screen: $(window_geometry | tr '\n' ' ')"
  shot scale3
  stop_game
fi

private_screen 800x600

E2E_SCALE=1 GAME_ARGS=()
start_game
place_is "158 140 642 460" || fail "on 800 x 600 the window is at $(window_geometry | tr '\n' ' ')"
click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "a click on \"neues Spiel\" at (158, 140) did not start a game"
shot small
stop_game

xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0,0,800,560"
start_game
place_is "158 100 642 460" || fail "inside the work area 800 x 560 the window is at $(window_geometry | tr '\n' ' ')"
stop_game
xprop -root -remove _NET_WORKAREA

GAME_ARGS=(--scale 2)
start_game
place_is "158 140 642 460" || fail "--scale 2 on 800 x 600: the window is at $(window_geometry | tr '\n' ' ')"
grep -qx "mrwuzzel: scale 2 does not fit the 800 x 600 screen; using scale 1" "$E2E_DIR/game.log" ||
  fail "--scale 2 on 800 x 600 said: $(cat "$E2E_DIR/game.log")"
stop_game
passed
