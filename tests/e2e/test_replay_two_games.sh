#!/usr/bin/env bash
# Two games with --xdg-data in one data folder at the same time, each on "Training" (the
# ghosts wander, the game goes on): the first is killed (SIGKILL) while both play, the
# second is closed. Each wrote a file of its own: the second's became
# replays/last.wuzrec, which the scenario runner replays to its end, "matches"; the killed
# one's replays/last-PID.wuzrec replays up to within a second of the kill, "matches" as
# well. The next game's start makes that one go (a later run has ended since).
BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_requires linux "XDG_DATA_HOME is where the Linux build keeps the user's data; SIGKILL is a POSIX signal"
private_screen 1280x1024
export XDG_DATA_HOME=$E2E_DIR/data
mkdir -p "$XDG_DATA_HOME/mrwuzzel"
replays=$XDG_DATA_HOME/mrwuzzel/replays
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }

# A game on "Training" in the window WID; the time its click was let go in RELEASED.
training_game() {
  click_item 8  # "Einstellungen"
  click_item 4  # "Training"
  park_cursor
  wait_shows 3 "training_$1" eval 'stud_lit 4 && stud_unlit 5' || fail "game $1: \"Training\" is not marked"
  click_item 9  # "zurück"
  hover_item 4  # "neues Spiel"
  sleep 0.15
  button_down 1
  sleep 0.05
  button_up
  RELEASED=$(now_ms)
  park_cursor
  wait_shows 10 "revealed_$1" eval 'level1_shown' || fail "game $1: level 1 was not revealed"
}
# Up and down the first column (both games read the arrow keys) for SECONDS.
walk() {
  local until=$(($(now_ms) + $1 * 1000)) k=0 keys=(Up Down)
  while (($(now_ms) < until)); do
    hold "${keys[k % 2]}" 1
    k=$((k + 1))
    sleep 0.5
  done
}
# replays FILE: the scenario runner's line for FILE in OUT, its stderr in ERR.
replays() {
  local rc=0
  OUT=$(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --replay "$1" 2>"$E2E_DIR/replay.err") || rc=$?
  ERR=$(cat "$E2E_DIR/replay.err")
  ((rc == 0)) || fail "mrwuzzel-sim --replay $1 exited with $rc: $OUT $ERR"
  [[ $OUT == "Training, level 1, score "*", lives "[0-3]", "*" s, matches" ]] ||
    fail "mrwuzzel-sim --replay $1 says: $OUT"
}

GAME_ARGS=(--xdg-data)
start_game
FIRST_PID=$GAME_PID FIRST_WID=$WID
HELPER_PIDS+=("$FIRST_PID")  # ended with the test, whatever happens
training_game 1
first_released=$RELEASED
walk 3
start_game
training_game 2
walk 5
[[ -e $replays/last-$FIRST_PID.wuzrec && -e $replays/last-$GAME_PID.wuzrec ]] ||
  fail "the two games do not write files of their own: $(ls "$replays")"
killing=$(now_ms)
kill -KILL "$FIRST_PID"
wait "$FIRST_PID" 2>/dev/null || true
walk 2
# A TERM is a close request: the game ends as through its close button.
kill -TERM "$GAME_PID"
wait_exit 10
((GAME_RC == 0)) || fail "the second game exited with $GAME_RC: $(cat "$E2E_DIR/game.log")"

found=$(cd "$replays" && ls | tr '\n' ' ')
[[ $found == "last-$FIRST_PID.wuzrec last.wuzrec " ]] || fail "replays/ holds $found"
replays "$replays/last.wuzrec"
[[ -z $ERR ]] || fail "the second game's recording is not complete: $ERR"
replays "$replays/last-$FIRST_PID.wuzrec"
grep -q "last-$FIRST_PID.wuzrec" <<<"$ERR" || fail "the replay does not say that the killed game's file was cut off: $ERR"
recorded_ms=$(sed -n 's/.*, \([0-9]*\)\.\([0-9]\) s, matches$/\1\2/p' <<<"$OUT")00
shortest=$((killing - first_released - 1500))
((recorded_ms >= shortest)) || fail "the killed game's replay lasted $recorded_ms ms, the game ran $((killing - first_released)) ms"
echo "e2e $E2E_NAME: the killed game ran $((killing - first_released)) ms, its replay shows $recorded_ms ms"

# The next game's start: the killed game's file goes, as the second game ended after it.
start_game
training_game 3
[[ $(cd "$replays" && ls | tr '\n' ' ') == "last-$GAME_PID.wuzrec last.wuzrec " ]] ||
  fail "after the next start replays/ holds $(cd "$replays" && ls | tr '\n' ' ')"
passed
