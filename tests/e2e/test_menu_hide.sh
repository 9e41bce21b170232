#!/usr/bin/env bash
# The real program: "verstecken (F12)" on the main page and on the settings page hides
# the window; F12 brings it back 464 high on the same page, and the next click acts.
BUILD=$1
source "$(dirname "$0")/lib.sh"

sim pages <<'EOF_SIM'
0 cursor screen 40 40
300 screenshot main.png
400 cursor 410 168
500 mouse down
550 mouse up
600 cursor screen 40 40
900 screenshot settings.png
1000 quit
EOF_SIM
page_is() { shows_ref "$(ref "pages/$1.png")" $PLAY_AREA; }

start_game
# page HIDE_ITEM, then the item that leads to the other page
for page in "main 9 8 settings" "settings 10 9 main"; do
  set -- $page
  name=$1 hide=$2 next=$3 other=$4
  park_cursor
  wait_shows 5 "${name}_page" page_is "$name" || fail "the $name page did not show"
  click_item "$hide"  # "verstecken (F12)"
  wait_for 5 window_unmapped || fail "\"verstecken (F12)\" on the $name page did not hide the window"
  sleep 0.3
  hold F12 0.2
  wait_for 5 window_mapped || fail "F12 did not bring the window back after \"verstecken (F12)\" on the $name page"
  wait_for 5 test "$(window_height)" == 464 || fail "the window came back $(window_height) high, not 464"
  park_cursor
  wait_shows 5 "${name}_back" page_is "$name" || fail "the $name page is not there after hiding"
  click_item "$next"
  park_cursor
  wait_shows 5 "${other}_next" page_is "$other" ||
    fail "the first click after \"verstecken (F12)\" and F12 on the $name page did not lead to the $other page"
done
passed
