#!/usr/bin/env bash
# The real program with --xdg-data keeps its games in the user's data folder: three games
# (two left through the menu's "optionen" for a new one, the third played to its end on
# "extrem", the hero eating two pills and then caught three times) and a name entered
# into the table. Then replays/last.wuzrec holds the run, and replays/place-N.wuzrec the
# game of the new entry N; the scenario runner replays each to the score in the table,
# "matches". The same game without --xdg-data and --record writes HIGHSCORE.DAT and
# nothing else.
BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_requires linux "XDG_DATA_HOME is where the Linux build keeps the user's data"
private_screen 1280x1024
export XDG_DATA_HOME=$E2E_DIR/data
mkdir -p "$XDG_DATA_HOME/mrwuzzel"
# The two pills of the walk, 8 points on "extrem", make place 6.
table=("Zappo|1000|1" "Mumpf|900|1" "Quirl|800|1" "Bommel|700|1" "Klecks|8|1"
  "Fussel|6|1" "Wibbel|5|1" "Schnuff|4|1" "Kruemel|3|1" "Trudel|2|1")
write_highscores "$XDG_DATA_HOME/mrwuzzel/HIGHSCORE.DAT" "${table[@]}"
cp "$XDG_DATA_HOME/mrwuzzel/HIGHSCORE.DAT" "$E2E_DIR/before.dat"

level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
row_shows() { (($(colour_count 58 $((143 + 25 * $1)) 200 22 "$2") > 20)); }
row_lacks() { (($(colour_count 58 $((143 + 25 * $1)) 200 22 "$2") == 0)); }
# A new row open for the name: no name in it yet, all the others green.
entry_open() {
  local i empty=0
  for i in 1 2 3 4 5 6 7 8 9 10; do
    if row_lacks $i 00ff00; then empty=$((empty + 1)); else row_shows $i 00ff00 || return 1; fi
  done
  ((empty == 1))
}
new_game() {
  hover_item 4  # "neues Spiel"
  sleep 0.15
  button_down 1
  sleep 0.05
  button_up
  park_cursor
  wait_shows 10 "revealed_$1" eval 'level1_shown && hero_at 0 12 132' || fail "game $1: level 1 was not revealed"
  hold Up 0.9
  wait_shows 3 "walked_$1" eval 'hero_at 0 10 44 && score_shows 8' || fail "game $1: the hero did not walk to (0, 10) for 8 points"
}
# play_to_the_table: "extrem", a game to its end and "Anna" entered into the table; the
# file must change.
play_to_the_table() {
  local file=$1
  start_game
  click_item 8  # "Einstellungen"
  click_item 7  # "extrem"
  park_cursor
  wait_shows 3 extrem eval 'stud_lit 7 && stud_unlit 5' || fail "\"extrem\" is not marked"
  click_item 9  # "zurück"
  local g
  for g in "${@:2}"; do
    new_game "$g"
    [[ $g == last ]] && break
    click_item 1  # "optionen": the game pauses under the main page
    POLL=0.1 wait_shows 5 "paused_$g" eval '! level1_shown' || fail "game $g: \"optionen\" did not leave the board"
  done
  POLL=0.4 wait_shows 280 game_over eval 'lives_shows 0 && entry_open' || fail "no name entry after three captures"
  cmp -s "$file" "$E2E_DIR/before.dat" || fail "HIGHSCORE.DAT changed before the name was entered"
  focus_game || fail "the window does not get the keyboard focus for typing"
  xdotool type --delay 80 Anna
  hold Return 0.2
  wait_for 5 bash -c "! cmp -s '$file' '$E2E_DIR/before.dat'" || fail "Enter did not save HIGHSCORE.DAT"
  click_item 3  # the close button
  wait_exit 10
  ((GAME_RC == 0)) || fail "the game exited with $GAME_RC: $(cat "$E2E_DIR/game.log")"
}
# place_of FILE: the place of Anna's entry in PLACE, its score in SCORE.
place_of() {
  local name s mode
  PLACE=0
  while IFS='|' read -r name s mode; do
    PLACE=$((PLACE + 1))
    [[ $name == Anna && $mode == 4 ]] && { SCORE=$s; return; }
  done < <(highscores "$1")
  fail "no entry of Anna's in $1"
}
replays_to() {
  local rc=0 out
  out=$(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --replay "$1" 2>&1) || rc=$?
  ((rc == 0)) || fail "mrwuzzel-sim --replay $1 exited with $rc: $out"
  [[ $out == "extrem, level 1, score $2, lives 0, "*" s, matches" ]] || fail "mrwuzzel-sim --replay $1 says: $out"
}

# --- With --xdg-data --------------------------------------------------------------------

GAME_ARGS=(--xdg-data)
play_to_the_table "$XDG_DATA_HOME/mrwuzzel/HIGHSCORE.DAT" 1 2 last
place_of "$XDG_DATA_HOME/mrwuzzel/HIGHSCORE.DAT"
replays=$XDG_DATA_HOME/mrwuzzel/replays
found=$(cd "$replays" && ls | tr '\n' ' ')
[[ $found == "last.wuzrec place-$PLACE.wuzrec " ]] || fail "replays/ holds $found, not last.wuzrec and place-$PLACE.wuzrec"
replays_to "$replays/last.wuzrec" "$SCORE"
replays_to "$replays/place-$PLACE.wuzrec" "$SCORE"
echo "e2e $E2E_NAME: the game of place $PLACE, $SCORE points, replays from last.wuzrec and place-$PLACE.wuzrec"

# --- Neither --xdg-data nor --record: the table's file alone ----------------------------

rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME"
write_highscores "$E2E_DIR/HIGHSCORE.DAT" "${table[@]}"
touch "$E2E_DIR/plain.mark"
listing() { (cd "$1" && find . -print | LC_ALL=C sort | tr '\n' ' '); }
GAME_ARGS=()
play_to_the_table "$E2E_DIR/HIGHSCORE.DAT" last
place_of "$E2E_DIR/HIGHSCORE.DAT"
[[ $(listing "$XDG_DATA_HOME") == ". " ]] || fail "the plain game wrote into XDG_DATA_HOME: $(listing "$XDG_DATA_HOME")"
written=$(cd "$E2E_DIR" && find . -newer plain.mark -type f ! -name '*.png' ! -name game.log | tr '\n' ' ')
[[ $written == "./HIGHSCORE.DAT " ]] || fail "the plain game wrote $written"
passed
