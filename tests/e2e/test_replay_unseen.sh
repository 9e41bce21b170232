#!/usr/bin/env bash
# A long recording (41 games on "leicht", each begun and left to the ghosts: some eight
# hours of play, made by the scenario runner) shows only its last game; the window replay
# runs through the 40 before it unseen, which takes seconds. Meanwhile it
#  - says in the caption how far it has got ("spule vor N %");
#  - ends at once on TERM, with its "stopped at" line (the time it took is reported; the
#    check is only that it ended long before the run unseen could have);
#  - and as well on Escape and on a click on its close button.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "the replay's window is the Linux build's here"

for i in $(seq 0 40); do
  t=$((i * 700000))
  printf '%d cursor 214 168\n%d mouse down\n%d mouse up\n' $((t + 100)) $((t + 150)) $((t + 200))
done >"$E2E_DIR/games.txt"
echo "$((40 * 700000 + 60000)) quit" >>"$E2E_DIR/games.txt"
(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --record long.wuzrec games.txt) || fail "the scenario runner did not record"
# How long the headless replay of all of it takes: the window's run unseen is no faster.
before=$(now_ms)
(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --replay long.wuzrec >/dev/null) || fail "the recording does not replay"
unseen_ms=$(($(now_ms) - before))
((unseen_ms >= 1500)) || { echo "e2e $E2E_NAME: the replay takes $unseen_ms ms only"; }

caption() { xdotool getwindowname "$WID" 2>/dev/null; }
caption_has() { [[ $(caption) == *"$1"* ]]; }
# Starts the replay and waits for its window, which shows nothing while it runs unseen.
start_replay() {
  pointer_to 40 40
  (cd "$E2E_DIR" && exec "$BUILD/mrwuzzel" --replay long.wuzrec >"$E2E_DIR/game.log" 2>&1) &
  GAME_PID=$!
  wait_for 20 xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel( |$)' || fail "no window appeared"
  WID=$(xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel( |$)' | head -1)
}
stopped_early() {
  grep -q 'stopped at [0-9.]* s$' "$E2E_DIR/game.log" || fail "$1: the replay says $(cat "$E2E_DIR/game.log")"
  local at
  at=$(sed -n 's/.*stopped at \([0-9]*\)\.[0-9] s$/\1/p' "$E2E_DIR/game.log")
  ((at < 40 * 700)) || fail "$1: stopped at $at s, in the game shown, not in the run unseen"
}

# --- TERM ---------------------------------------------------------------------------

start_replay
wait_for 10 caption_has "spule vor" || fail "the caption does not say how far the run unseen has got: '$(caption)'"
echo "e2e $E2E_NAME: the caption says '$(caption)'"
sent=$(now_ms)
kill -TERM "$GAME_PID"
wait_for 30 bash -c "! kill -0 $GAME_PID" || fail "TERM did not end the replay running unseen"
took=$(($(now_ms) - sent))
wait "$GAME_PID" && GAME_RC=0 || GAME_RC=$?
GAME_PID=""
((GAME_RC == 0)) || fail "the replay ended by TERM exited with $GAME_RC"
stopped_early TERM
echo "e2e $E2E_NAME: TERM ended the run unseen in $took ms (all of it takes some $unseen_ms ms)"
((took < unseen_ms / 2 + 1000)) || fail "TERM took $took ms, as long as the run unseen itself"

# --- Escape and the close button ------------------------------------------------------

start_replay
wait_for 10 caption_has "spule vor" || fail "no progress in the caption: '$(caption)'"
focus_game || fail "the replay's window does not get the keyboard focus"
hold Escape 0.2
wait_exit 30
((GAME_RC == 0)) || fail "the replay ended by Escape exited with $GAME_RC"
stopped_early Escape

start_replay
wait_for 10 caption_has "spule vor" || fail "no progress in the caption: '$(caption)'"
click_item 3
wait_exit 30
((GAME_RC == 0)) || fail "the replay ended by its close button exited with $GAME_RC"
stopped_early "the close button"
passed
