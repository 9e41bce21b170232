#!/usr/bin/env bash
# The real program: F12 hides the window and brings it back while another program has
# the keyboard focus. Held down it hides once and nothing more until released; hidden,
# the game stands still; it comes back 464 high with the frame's bottom line at y 462
# and the game where it was. The arrow keys count only while our window has the focus.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "under Wine keys reach the game only while a Wine window has the focus (test_boss_key_at_rest.sh: F12 beside Notepad)"

level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }

start_game
click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"
hold Up 0.9
wait_shows 3 walked eval 'hero_at 0 10 44 && score_shows 4' || fail "the hero did not walk to (0, 10)"

other_program_takes_focus

xdotool keydown F12
wait_for 5 window_unmapped || fail "F12 did not hide the window"
sleep 0.5
window_unmapped || fail "the window came back while F12 was still held"
xdotool keyup F12
sleep 1  # hidden: no game step, no countdown
hold F12 0.2
wait_for 5 window_mapped || fail "the second F12 did not bring the window back"
wait_for 5 test "$(window_height)" == 464 || fail "the window came back $(window_height) high, not 464"

wait_for 5 pixel_is 300 462 808080 || fail "the frame's bottom line is not at y 462"
pixel_is 640 461 808080 || fail "the frame's right line does not reach y 461"
pixel_is 2 461 ffffff || fail "the frame's left line does not reach y 461"
wait_shows 5 restored eval 'level1_shown && hero_at 0 10 44 && score_shows 4' || fail "the game is not where it was"
lives_shows 3 || fail "a life went while hidden"

# With the focus elsewhere the arrow keys do not steer; with ours they do.
other_has_focus || fail "the other program did not take the focus"
hold Down 0.5
sleep 0.3
snap unfocused
hero_at 0 10 44 || fail "the hero moved while another program had the focus"
timeout 5 xdotool windowfocus --sync "$WID" || fail "our window did not take the focus"
hold Down 1.9
wait_shows 3 moved eval 'hero_at 0 15 88 && score_shows 10' || fail "with the focus back, Down did not walk the hero to (0, 15)"
passed
