#!/usr/bin/env bash
# The real program: "neues Spiel" reveals level 1, and the arrow keys walk the hero, which
# eats the pills on its way and scores ("leicht": 2 points a pill).
#
# The walk stays in the corner of the hero's start, (0, 10) to (2, 15): the nearest
# ghost start is a dozen cells away, more than seven seconds for a ghost at the first
# speed, and the walk is done in less.
BUILD=$1
source "$(dirname "$0")/lib.sh"

# Level 1, tile sheet row 3 (green, y 50): the top-left corner piece (code 7) and the
# straight vertical piece at (12, 4) (code 2).
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
hero_walked() { hero_at "$1" "$2" "$3" && score_shows "$4"; }

start_game
click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed with the hero at (0, 12)"
for c in "0 11" "0 10" "0 13" "0 15" "1 12" "1 15" "2 15"; do
  cell_has_pill $c || fail "no pill on cell ($c) at the start"
done
score_shows 0 || fail "the score box does not show 0 at the start"
lives_shows 3 || fail "the lives box does not show 3"

# Up: two cells, then the wall at (0, 9) stops it; it stands facing up.
hold Up 0.9
wait_shows 3 up hero_walked 0 10 44 4 || fail "after Up the hero is not on (0, 10) facing up with score 4"
cell_is_empty 0 11 || fail "the pill on (0, 11) was not eaten"
cell_is_empty 0 12 || fail "the start cell is not empty"
cell_has_pill 1 12 || fail "the pill on (1, 12) went"

# Down: five cells to the bottom edge, three of them with pills.
hold Down 1.9
wait_shows 3 down hero_walked 0 15 88 10 || fail "after Down the hero is not on (0, 15) facing down with score 10"
for c in "0 10" "0 11" "0 12" "0 13" "0 14"; do cell_is_empty $c || fail "cell ($c) is not empty after the walk"; done

# Right: two cells to the wall at (3, 15).
hold Right 0.9
wait_shows 3 right hero_walked 2 15 132 14 || fail "after Right the hero is not on (2, 15) facing right with score 14"
cell_is_empty 1 15 || fail "the pill on (1, 15) was not eaten"
lives_shows 3 || fail "a life went during the walk"
passed
