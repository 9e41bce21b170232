#!/usr/bin/env bash
# The real program records a whole game with --record: "extrem" chosen on the settings
# page, "neues Spiel", the hero walked by the arrow keys up the third column to the power
# pill in the top row, then left standing until the hunting ghosts have caught it three
# times; the table of a file with low scores takes the game, a name is typed, Enter saves
# it. The recording then
#  - replays in the scenario runner with every digest matching, to the score the window
#    showed and the file now holds, and without writing anything into the folder;
#  - replays in the window at four times the speed: the board shows, with the recorded
#    cursor drawn as the arrow marker where the cursor stood; F12 collapses the window
#    and brings it back; Escape stops it ("stopped at", exit code 0);
#  - replays in the window at sixteen times the speed to its end, a viewer's click on
#    "neues Spiel" on the way changing nothing: "matches".
# Under Wine the Windows build records, and the Linux scenario runner replays it.
#
# Hunting ghosts find a hero that stands still within a minute or two; the countdown
# ends every round after 180 s at the latest, each with a lost life, so the game ends in
# any case.
BUILD=$1
source "$(dirname "$0")/lib.sh"

[[ $E2E_SYSTEM == windows ]] || private_screen 1280x1024

# Low scores: any game that eats a pill enters the table at place 1.
write_highscores "$E2E_DIR/HIGHSCORE.DAT" "Zappo|3|1" "Mumpf|3|1" "Quirl|2|1" "Bommel|2|1" \
  "Klecks|2|1" "Fussel|1|1" "Wibbel|1|1" "Schnuff|1|1" "Kruemel|1|1" "Trudel|1|1"
cp "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/before.dat"

# Where the cursor stands while the game goes on (window pixels, on the board's bottom
# row): the replay draws the arrow marker's top-left corner there.
MARK_X=320 MARK_Y=430

level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
banner_shown() { (($(region_max 166 200 300 7) == 0 && $(colour_count 166 207 300 93 ffffff) > 20)); }
row_shows() { (($(colour_count 58 $((143 + 25 * $1)) 200 22 "$2") > 20)); }
row_lacks() { (($(colour_count 58 $((143 + 25 * $1)) 200 22 "$2") == 0)); }
# The name entry open on the new row 1: its mode (magenta) and no name yet, the old
# entries green below it.
entry_open() {
  (($(colour_count 440 168 200 22 ff00ff) > 20)) && row_lacks 1 00ff00 || return 1
  local i
  for i in 2 3 4 5 6 7 8 9 10; do row_shows $i 00ff00 || return 1; done
}
# The arrow marker at (MARK_X, MARK_Y) in the last snapshot: its outline black, its
# inside white, pixel for pixel.
marker_shown() {
  local rows=("1       " "11      " "121     " "1221    " "12221   " "122221  " "1222221 "
    "12222221" "1222111 " "12121   " "11 121  " "    11  ") x y c want got
  got=$("$IM_CONVERT" "${SHOT}[8x12+$MARK_X+$MARK_Y]" -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*#\([0-9A-Fa-f]\{6\}\).*/\1 \2 \3/p')
  while read -r x y c; do
    want=${rows[y]:x:1}
    [[ $want == 1 && ${c,,} != 000000 ]] && return 1
    [[ $want == 2 && ${c,,} != ffffff ]] && return 1
  done <<<"$got"
  [[ -n $got ]]
}
# What a replay says, and the score in it.
summary_score() { sed -n 's/.*, score \([0-9]*\),.*/\1/p' <<<"$1"; }

# --- The game, recorded ---------------------------------------------------------------

GAME_ARGS=(--record rec.wuzrec)
start_game
click_item 8  # "Einstellungen"
click_item 7  # "extrem"
park_cursor
wait_shows 3 extrem eval 'stud_lit 7 && stud_unlit 5' || fail "\"extrem\" is not marked"
click_item 9  # "zurück"
hover_item 4  # "neues Spiel": hovered first, then pressed and released
sleep 0.15
button_down 1
sleep 0.05
button_up
move_to $MARK_X $MARK_Y
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"
[[ -s "$E2E_DIR/rec.wuzrec" ]] || fail "nothing recorded into rec.wuzrec while the game runs"

# Right one cell at a time (no keys are read between cells: a short press moves one,
# and a press drawn out by a busy machine two, which a step back mends) to the third
# column, then up it, eating its pills, to the power pill at (2, 0). Ghosts may catch the
# hero on the way: the game goes on to its end either way.
to_third_column() {
  local end=$(($(now_ms) + 20000))
  while (($(now_ms) < end)); do
    snap walk
    if hero_at 2 12 132 || hero_at 2 12 0; then return 0; fi
    if hero_at 0 12 132 || hero_at 1 12 132 || hero_at 1 12 0; then hold Right 0.15; fi
    if hero_at 3 12 132; then hold Left 0.15; fi
    sleep 0.1
  done
  return 1
}
to_third_column || fail "the hero did not step right to (2, 12)"
xdotool keydown Up
POLL=0.1 wait_shows 6 up eval 'hero_at 2 0 44 || banner_shown' || true
xdotool keyup Up
powered=no
hero_at 2 0 44 && score_shows 72 && powered=yes

deadline=$(($(now_ms) + 280000))
left() { echo $(((deadline - $(now_ms)) / 1000)); }
POLL=0.4 wait_shows "$(left)" game_over eval 'lives_shows 0 && entry_open' ||
  fail "no name entry at place 1 after three captures"
cmp -s "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/before.dat" || fail "HIGHSCORE.DAT changed before the name was entered"
focus_game || fail "the window does not get the keyboard focus for typing"
xdotool type --delay 80 Anna
wait_shows 5 typed row_shows 1 ffff00 || fail "the typed name does not show in yellow in row 1"
hold Return 0.2
wait_for 5 bash -c "! cmp -s '$E2E_DIR/HIGHSCORE.DAT' '$E2E_DIR/before.dat'" || fail "Enter did not save HIGHSCORE.DAT"
entry=$(highscores "$E2E_DIR/HIGHSCORE.DAT" | sed -n 1p)
[[ $entry =~ ^Anna\|([0-9]+)\|4$ ]] || fail "HIGHSCORE.DAT holds $entry at place 1"
score=${BASH_REMATCH[1]}
snap entered
score_shows "$score" || fail "the window does not show the score $score the file holds"
((score >= 8)) || fail "a score of $score: the hero ate fewer pills than it walked over"
click_item 3  # the close button
wait_exit 10
((GAME_RC == 0)) || fail "the recording game exited with $GAME_RC: $(cat "$E2E_DIR/game.log")"
[[ -s "$E2E_DIR/rec.wuzrec" ]] || fail "no rec.wuzrec"
echo "e2e $E2E_NAME: recorded a game to $score points (power pill: $powered)"

# --- Replayed by the scenario runner, in the game's own folder ------------------------

listing() { (cd "$E2E_DIR" && find . -path ./ref -prune -o -type f -print0 | sort -z | xargs -0 md5sum); }
before=$(listing)
rc=0
out=$(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --replay rec.wuzrec 2>"$E2E_DIR/sim-replay.err") || rc=$?
((rc == 0)) || fail "mrwuzzel-sim --replay exited with $rc: $out $(cat "$E2E_DIR/sim-replay.err")"
rm "$E2E_DIR/sim-replay.err"
[[ $out == "extrem, level "*", lives 0, "*" s, matches" ]] || fail "mrwuzzel-sim --replay says: $out"
[[ $(summary_score "$out") == "$score" ]] || fail "the replay's score is not the table's $score: $out"
[[ $(listing) == "$before" ]] || fail "the replay changed the folder: $(diff <(echo "$before") <(listing))"

# Under Wine the rest is the window's replay, which the Linux build shows the same.
if [[ $E2E_SYSTEM == windows ]]; then passed; exit 0; fi

# --- Replayed in the window at speed 4: shown, hidden, stopped ------------------------

GAME_ARGS=(--replay rec.wuzrec --speed 4)
start_game
cp "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/after.dat"
wait_shows 20 replaying eval 'level1_shown && marker_shown' ||
  fail "the replay does not show level 1 with the arrow marker at ($MARK_X, $MARK_Y)"
# E2E_REPLAY_SHOT=FILE keeps this picture of the replay for a person to look at.
[[ -z ${E2E_REPLAY_SHOT:-} ]] || cp "$SHOT" "$E2E_REPLAY_SHOT"
(($(region_max $PLAY_AREA) > 0)) || fail "the replay's board is black"
f12_hides || fail "F12 did not collapse the replay's window"
game_running || fail "the replay ended when F12 hid it"
f12_brings_back true || fail "F12 did not bring the replay's window back"
wait_shows 5 back marker_shown || fail "the replay's window came back without the marker"
focus_game || fail "the replay's window does not get the keyboard focus"
hold Escape 0.2
wait_exit 10
((GAME_RC == 0)) || fail "the replay stopped by Escape exited with $GAME_RC"
grep -q 'stopped at [0-9.]* s$' "$E2E_DIR/game.log" || fail "the stopped replay says: $(cat "$E2E_DIR/game.log")"
cmp -s "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/after.dat" || fail "the replay in the window changed HIGHSCORE.DAT"

# --- At speed 16 to its end, with a viewer's click on "neues Spiel" -------------------

GAME_ARGS=(--replay rec.wuzrec --speed 16)
start_game
hover_item 4
sleep 0.15
game_running || fail "the fast replay ended before the viewer's click"
button_down 1
sleep 0.05
button_up
park_cursor
wait_exit 120
((GAME_RC == 0)) || fail "the replay to its end exited with $GAME_RC: $(cat "$E2E_DIR/game.log")"
[[ $(tail -1 "$E2E_DIR/game.log") == "$out" ]] ||
  fail "the window's replay says '$(tail -1 "$E2E_DIR/game.log")', the runner's '$out'"
cmp -s "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/after.dat" || fail "the replay in the window changed HIGHSCORE.DAT"
passed
