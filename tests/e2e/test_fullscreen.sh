#!/usr/bin/env bash
# Fullscreen on a 1920 x 1080 screen of its own: F11 in the window covers the screen and
# shows the game at scale 2, centred on black, every pixel a 2 x 2 block; a click on the
# doubled "neues Spiel" starts a game; the title-bar drag moves nothing; F12 hides it and
# brings it back fullscreen; F11 again brings the window back to its place at scale 1.
# Started with --fullscreen, Alt+Enter leaves.
# The Windows build under Wine runs on the screen of DISPLAY instead, at the scale that
# screen allows: Wine takes the screen's size from its prefix's desktop, which stays on
# the X server it started on, so fullscreen on a private one would cover the other size.
BUILD=$1
source "$(dirname "$0")/lib.sh"

[[ $E2E_SYSTEM == windows ]] || private_screen 1920x1080
screen_size
N=$((SW / 642 < SH / 460 ? SW / 642 : SH / 460))
((N >= 1)) || fail "the ${SW} x $SH screen is too small for the test"
[[ $E2E_SYSTEM == windows ]] || ((N == 2)) || fail "1920 x 1080 should allow scale 2, not $N"
MX=$(((SW - 642 * N) / 2)) MY=$(((SH - 460 * N) / 2))

# Fullscreen, the helpers look at the form where it is shown: N times larger at (MX, MY).
FULL=""
window_geometry() {
  if [[ -n $FULL ]]; then
    printf 'WINDOW=%s\nX=%s\nY=%s\nWIDTH=%s\nHEIGHT=%s\nSCREEN=0\n' "$WID" "$MX" "$MY" $((642 * N)) $((460 * N))
  else
    real_geometry
  fi
}
real_is() { [[ "$(real_geometry | sed -n 's/^[XYWIDTHEG]*=//p' | tr '\n' ' ')" == "$1 " ]]; }
enter_full() { FULL=1 E2E_SCALE=$N; }
leave_full() { FULL="" E2E_SCALE=1; }
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
screen_pixel() {
  "$IM_IMPORT" -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr A-F a-f
}
black_around() {
  [[ $(screen_pixel 0 0) == 000000 && $(screen_pixel $((SW - 1)) $((SH - 1))) == 000000 ]] || return 1
  ((MX == 0)) || [[ $(screen_pixel $((MX - 1)) $((MY + 200))) == 000000 ]]
}

start_game
real_is "260 152 642 460" || fail "the window did not open at its place: $(real_geometry | tr '\n' ' ')"
focus_game
xdotool key F11
wait_for 5 real_is "0 0 $SW $SH" || fail "F11 did not cover the screen: $(real_geometry | tr '\n' ' ')"
enter_full
wait_for 5 window_shows_frame || fail "fullscreen, the game is not shown at scale $N at ($MX, $MY)"
black_around || fail "fullscreen, the screen around the game is not black"
shot fullscreen
# Every pixel an N x N block: the frame's white column x 2 is N screen columns wide.
for ((k = 0; k < N; k++)); do
  [[ $(screen_pixel $((MX + 2 * N + k)) $((MY + 100 * N))) == ffffff ]] || fail "column $k of the frame's block is not white"
done
[[ $(screen_pixel $((MX + 2 * N - 1)) $((MY + 100 * N))) != ffffff ]] || fail "the frame's block is wider than $N"

click_item 4  # "neues Spiel", at its place N times larger
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' ||
  fail "a click on \"neues Spiel\" at scale $N did not start a game"
shot fullscreen-game

# The title-bar drag: nothing moves.
move_to 100 10
sleep 0.15
button_down 1
sleep 0.1
xdotool mousemove_relative -- 120 80
sleep 0.3
button_up
real_is "0 0 $SW $SH" || fail "the title-bar drag moved the fullscreen window: $(real_geometry | tr '\n' ' ')"
window_shows_frame || fail "after the drag the game is not where it was"

# F12 hides the fullscreen window and brings it back fullscreen (464 high, centred anew).
focus_game
f12_hides || fail "F12 did not hide the fullscreen window"
sleep 0.3
f12_brings_back real_is "0 0 $SW $SH" || fail "F12 did not bring the fullscreen window back: $(real_geometry | tr '\n' ' ')"
MY=$(((SH - 464 * N) / 2))
wait_for 5 window_shows_frame || fail "back from F12, the game is not shown at scale $N at ($MX, $MY)"
MY=$(((SH - 460 * N) / 2))

focus_game
xdotool key F11
leave_full
wait_for 5 real_is "260 152 642 464" || fail "F11 did not bring the window back: $(real_geometry | tr '\n' ' ')"
wait_shows 5 back eval 'window_shows_frame && level1_shown' || fail "back in the window, the game is not shown"
shot window-again
stop_game

# Started fullscreen; Alt+Enter leaves.
GAME_ARGS=(--fullscreen)
enter_full
start_game
real_is "0 0 $SW $SH" || fail "--fullscreen did not cover the screen: $(real_geometry | tr '\n' ' ')"
focus_game
xdotool key alt+Return
leave_full
wait_for 5 real_is "260 152 642 460" || fail "Alt+Enter did not leave fullscreen: $(real_geometry | tr '\n' ' ')"
wait_for 5 window_shows_frame || fail "after Alt+Enter the window is not painted"
stop_game
passed
