#!/usr/bin/env bash
# The real program: the mouse wheel scrolls the help page three lines a notch, to the
# pages the headless build shows for the same notches; Escape and P during play bring up
# the main page as the options button does (nothing moves meanwhile), and
# "weiterspielen" goes on from where the game stood. The run is recorded, and its
# recording replays in the headless build with "matches": the wheel and the key presses
# are in it as the game took them.
BUILD=$1
source "$(dirname "$0")/lib.sh"

sim_start wheel <<'EOF2'
0 cursor screen 40 40
300 cursor 206 309
400 mouse down
450 mouse up
2500 cursor 320 250
2600 screenshot top.png
2700 wheel -1
2800 screenshot down3.png
2900 wheel -1
3000 screenshot down6.png
3100 quit
EOF2
sim menu <<'EOF2'
0 cursor screen 40 40
500 screenshot main.png
600 quit
EOF2
sim_wait wheel
# The main page: the headless build's where the texts are its own, else the bare panel
# at its studs (the board covers them in play).
main_page_shown() {
  if texts_as_sim; then shows_ref "$(ref menu/main.png)" $PLAY_AREA; else stud_unlit 4 && stud_unlit 8 && stud_unlit 10; fi
}
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
page_is() { shows_ref "$(ref "wheel/$1.png")" $PLAY_AREA; }
# The Windows build draws the texts with its own engine: there the pages are compared
# with what the same window showed before.
is_top() { if texts_as_sim; then page_is top; else shows $PLAY_AREA "$E2E_DIR/top.png"; fi; }
wheel() { xdotool click "$1"; }

GAME_ARGS=(--record rec.wuzrec)
start_game
click_item 7  # "Anleitung"
if texts_as_sim; then
  wait_shows 10 top page_is top || fail "the help page did not arrive at its first line"
else
  sleep 3
  snap top
fi
move_to 320 250  # between the page's two mouse zones, which the wheel is none of
sleep 0.2
wheel 5  # a notch towards the user
if texts_as_sim; then
  wait_shows 5 down3 page_is down3 || fail "a notch down did not scroll three lines (ref/wheel/down3.png)"
  wheel 5
  wait_shows 5 down6 page_is down6 || fail "a second notch down did not scroll three more lines"
  wheel 4
  wait_shows 5 up3 page_is down3 || fail "a notch up did not scroll three lines back"
else
  wait_shows 5 down3 eval '! is_top' || fail "a notch down did not scroll the page"
fi
wheel 4
wait_shows 5 up_top is_top || fail "the notches up did not bring back the first line"
sleep 0.3
snap still_top
is_top || fail "the page went on scrolling after the wheel stopped"

click_item 1  # "optionen"
wait_shows 5 menu main_page_shown || fail "the options button did not bring up the main page"
click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"
hold Up 0.9
wait_shows 3 walked eval 'hero_at 0 10 44 && score_shows 4' || fail "the hero did not walk to (0, 10)"

for key in Escape p; do
  park_cursor  # off the studs, which would light on the main page
  focus_game
  xdotool key "$key"
  wait_shows 5 "paused_$key" main_page_shown || fail "$key during play did not bring up the main page"
  hold Down 0.5
  sleep 0.5
  snap "still_paused_$key"
  main_page_shown || fail "the main page did not stay while paused by $key"
  score_shows 4 || fail "the score changed while paused by $key"
  click_item 5  # "weiterspielen"
  wait_shows 5 "resumed_$key" eval 'level1_shown && hero_at 0 10 44' ||
    fail "after $key the game did not come back with the hero on (0, 10)"
  cell_has_pill 0 13 || fail "the hero moved while paused by $key"
done
hold Down 1.9
wait_shows 3 moved eval 'hero_at 0 15 88 && score_shows 10' || fail "after resuming, Down did not walk the hero to (0, 15)"

stop_game 60  # a close request: the recording is completed
summary=$("$BUILD/mrwuzzel-sim" --replay "$E2E_DIR/rec.wuzrec" 2>"$E2E_DIR/replay.log") ||
  fail "the recording did not replay: $summary $(cat "$E2E_DIR/replay.log")"
[[ $summary == *", score 10, lives 3, "*", matches" ]] || fail "the recording replays as: $summary"
passed
