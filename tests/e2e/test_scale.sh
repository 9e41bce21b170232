#!/usr/bin/env bash
# The real program with --scale 2: a 1284 x 920 window at (520, 304) whose start screen
# is the scale-1 start screen with every pixel doubled; a click on the doubled place of
# "neues Spiel" starts a game; a drag by the title bar moves the window by two screen
# pixels per program pixel; F12 hides it and brings it back; the help page shows as the
# headless build draws it and scrolls under a held button. Needs a screen of at least
# 1284 x 920.
BUILD=$1
source "$(dirname "$0")/lib.sh"

read -r sw sh < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
((sw >= 1284 && sh >= 920)) || fail "the screen is $sw x $sh: scale 2 needs 1284 x 920 (start Xvfb larger)"

# blocks NAME: the scaled snapshot NAME-screen.png is NAME.png with every pixel an N x N block.
blocks() {
  "$IM_CONVERT" "$E2E_DIR/$1.png" -scale "$((100 * E2E_SCALE))%" "$E2E_DIR/$1-blocks.png"
  same_pixels "$E2E_DIR/$1-screen.png" "$((642 * E2E_SCALE))x$((460 * E2E_SCALE))+0+0" \
    "$E2E_DIR/$1-blocks.png" "$((642 * E2E_SCALE))x$((460 * E2E_SCALE))+0+0"
}

# The help page as the headless build shows it, opened from the main menu.
sim_start help <<'EOF'
500 cursor 206 309
550 mouse down
600 mouse up
6000 screenshot help.png
EOF

# Scale 1: the start screen to compare with.
start_game
snap one
stop_game

GAME_ARGS=(--scale 2)
E2E_SCALE=2
start_game
geometry=$(window_geometry | tr '\n' ' ')
[[ $geometry == *"X=520 Y=304 WIDTH=1284 HEIGHT=920"* ]] ||
  fail "the scaled window is not 1284 x 920 at (520, 304): $geometry"
snap two
"$IM_CONVERT" "$E2E_DIR/one.png" -scale 200% "$E2E_DIR/one-doubled.png"
same_pixels "$E2E_DIR/two-screen.png" 1284x920+0+0 "$E2E_DIR/one-doubled.png" 1284x920+0+0 ||
  fail "the start screen at scale 2 is not the scale-1 one doubled (two-screen.png, one-doubled.png)"

# "neues Spiel" at its doubled place: level 1 with the hero on its start, and the arrows.
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
click_item 4
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' ||
  fail "\"neues Spiel\" at scale 2 did not reveal level 1 with the hero at (0, 12)"
hold Right 0.9
wait_shows 3 right eval 'hero_at 1 12 132 || hero_at 2 12 132 || hero_at 3 12 132' || fail "the hero did not walk right at scale 2"
blocks right || fail "the game at scale 2 is not drawn in 2 x 2 blocks (right-screen.png)"

# A drag by the title bar: 40 x 30 program pixels are 80 x 60 on the screen.
move_to 100 30
sleep 0.15
button_down 1
pointer_to $((520 + 200 + 80)) $((304 + 60 + 60))
wait_for 5 bash -c "xdotool getwindowgeometry --shell $WID | grep -qx 'X=600' && xdotool getwindowgeometry --shell $WID | grep -qx 'Y=364'" ||
  { button_up; fail "the drag did not move the window to (600, 364): $(window_geometry | tr '\n' ' ')"; }
button_up

# F12 hides it and brings it back where it stood, 464 program pixels high.
hold F12 0.2
wait_for 5 window_unmapped || fail "F12 did not hide the scaled window"
hold F12 0.2
wait_for 5 window_mapped || fail "F12 did not bring the scaled window back"
geometry=$(window_geometry | tr '\n' ' ')
[[ $geometry == *"X=600 Y=364 WIDTH=1284 HEIGHT=928"* ]] ||
  fail "shown again, the window is not 1284 x 928 at (600, 364): $geometry"

# The help page through the menu, then a button held on its lower part.
click_item 1  # "optionen"
sleep 0.5
click_item 7  # "Anleitung"
sim_wait help
wait_shows 10 help shows_ref "$(ref help/help.png)" $PLAY_AREA ||
  fail "the help page at scale 2 is not the headless build's (help.png, ref/help/help.png)"
blocks help || fail "the help page at scale 2 is not drawn in 2 x 2 blocks (help-screen.png)"
cp "$SHOT" "$E2E_DIR/help-top.png"
move_to 320 400
sleep 0.15
button_down 1
wait_shows 5 scrolled eval '! shows $PLAY_AREA "$E2E_DIR/help-top.png"' ||
  { button_up; fail "a button held on the lower part of the help page did not scroll it"; }
button_up
passed
