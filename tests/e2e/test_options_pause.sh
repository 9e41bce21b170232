#!/usr/bin/env bash
# The real program: "weiterspielen" without a paused game does nothing; the options
# button during play shows the main page and pauses the game (arrow keys do nothing,
# nothing moves); "weiterspielen" resumes it where it stood.
BUILD=$1
source "$(dirname "$0")/lib.sh"

sim menu <<'EOF'
0 cursor screen 40 40
500 screenshot main.png
600 quit
EOF
main_page_shown() { shows_ref "$(ref menu/main.png)" $PLAY_AREA; }
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }

start_game
hover_item 5
sleep 0.2
snap before
click_item 5  # "weiterspielen" with no game to resume
sleep 0.5
snap after
shows 0 0 642 460 "$E2E_DIR/before.png" || fail "\"weiterspielen\" without a paused game changed the screen"

click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"
hold Up 0.9
wait_shows 3 walked eval 'hero_at 0 10 44 && score_shows 4' || fail "the hero did not walk to (0, 10)"

click_item 1  # "optionen"
wait_shows 5 paused main_page_shown || fail "the options button did not bring up the main page"
hold Down 0.5
sleep 0.5
snap still_paused
main_page_shown || fail "the main page did not stay while paused"
score_shows 4 || fail "the score changed while paused"

click_item 5  # "weiterspielen"
wait_shows 5 resumed eval 'level1_shown && hero_at 0 10 44' || fail "the game did not come back with the hero on (0, 10)"
cell_is_empty 0 11 || fail "the pill eaten before the pause is back on (0, 11)"
cell_has_pill 0 13 || fail "the hero moved while paused"
score_shows 4 || fail "the score is not 4 after resuming"
hold Down 1.9
wait_shows 3 moved eval 'hero_at 0 15 88 && score_shows 10' || fail "after resuming, Down did not walk the hero to (0, 15)"
passed
