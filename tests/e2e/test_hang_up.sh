#!/usr/bin/env bash
# A hang-up (the terminal closed, SIGHUP) ends a replay as TERM does: in the window it
# stops ("stopped at", exit code 0), in the scenario runner it ends by TERM; neither
# leaves its temporary folder behind.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "SIGHUP is a POSIX signal"

export TMPDIR=$E2E_DIR/tmp
mkdir "$TMPDIR"
tmp_empty() { [[ -z $(ls -A "$TMPDIR") ]]; }

# A game of 40 s, recorded by the scenario runner.
record_sim_game rec.wuzrec

# In the window, at its own pace: hung up while it plays.
GAME_ARGS=(--replay rec.wuzrec)
start_game
compgen -G "$TMPDIR/mrwuzzel-replay-*" >/dev/null || fail "the replay made no folder in $TMPDIR"
kill -HUP "$GAME_PID"
wait_exit 5
((GAME_RC == 0)) || fail "the replay hung up exited with $GAME_RC: $(cat "$E2E_DIR/game.log")"
grep -q 'stopped at [0-9.]* s$' "$E2E_DIR/game.log" || fail "the replay hung up says: $(cat "$E2E_DIR/game.log")"
tmp_empty || fail "the window's replay left $(ls -A "$TMPDIR") behind"

# The scenario runner, held on a screenshot into a FIFO (its open waits for a reader)
# while it is hung up, then let go.
mkfifo "$E2E_DIR/held.fifo"
printf '1000 screenshot held.fifo\n' >"$E2E_DIR/script.txt"
(cd "$E2E_DIR" && exec "$BUILD/mrwuzzel-sim" --replay rec.wuzrec script.txt >sim.log 2>&1) &
sim_pid=$!
HELPER_PIDS+=("$sim_pid")
wait_for 20 bash -c "compgen -G '$TMPDIR/mrwuzzel-replay-*'" || fail "mrwuzzel-sim never began its replay"
kill -HUP "$sim_pid"
# It ends at its next recorded wait, or when the screenshot it waits on is read.
for ((i = 0; i < 20; i++)); do
  kill -0 "$sim_pid" 2>/dev/null || break
  timeout 1 cat "$E2E_DIR/held.fifo" >/dev/null || true
done
wait "$sim_pid" && rc=0 || rc=$?
((rc == 128 + 15)) || fail "mrwuzzel-sim hung up ended with exit code $rc, not by TERM: $(cat "$E2E_DIR/sim.log")"
tmp_empty || fail "the runner's replay left $(ls -A "$TMPDIR") behind"
passed
