#!/usr/bin/env bash
# Both programs with stderr a pipe nobody reads any more: the line about a damaged
# high-score file fails to arrive, and the program goes on. The game comes up, stays
# and ends on TERM; the scenario runner plays its script to the end.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "it starts the Linux programs themselves (the game and the scenario runner) with stderr a dead pipe"

# A pipe whose read end is closed: the reader ends at once and is waited for.
exec {broken}> >(:)
wait $!
# with_broken_stderr PROGRAM ARGS...: runs the program in the background (its pid is
# $!) with stderr that pipe, and SIGPIPE as the system starts a program, whatever this
# shell was given.
with_broken_stderr() { env --default-signal=PIPE "$@" 2>&"$broken" & }

# The game: a damaged file makes it write a line at start-up.
printf x >"$E2E_DIR/HIGHSCORE.DAT"
pointer_to 40 40
cd "$E2E_DIR"
with_broken_stderr "$BUILD/mrwuzzel" >"$E2E_DIR/game.log"
GAME_PID=$!
cd - >/dev/null
wait_for 20 xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' ||
  { wait "$GAME_PID" && rc=0 || rc=$?; GAME_PID=""; fail "no window appeared (exit code $rc)"; }
WID=$(xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' | head -1)
wait_for 10 window_shows_frame || fail "the window was never painted"
# The table is read before the window is first painted: its line was written by now.
sleep 0.5
game_running || { wait "$GAME_PID" && rc=0 || rc=$?; GAME_PID=""; fail "the game ended (exit code $rc)"; }
kill -TERM "$GAME_PID"
wait_exit 5
[[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after TERM"

# The scenario runner, in a folder of its own with a damaged file of its own.
mkdir "$E2E_DIR/sim"
printf x >"$E2E_DIR/sim/HIGHSCORE.DAT"
printf '500 dump state.json\n600 quit\n' >"$E2E_DIR/sim/script.txt"
cd "$E2E_DIR/sim"
with_broken_stderr "$BUILD/mrwuzzel-sim" script.txt
sim_pid=$!
cd - >/dev/null
wait "$sim_pid" && rc=0 || rc=$?
[[ $rc == 0 ]] || fail "mrwuzzel-sim ended with exit code $rc"
[[ -s "$E2E_DIR/sim/state.json" ]] || fail "mrwuzzel-sim wrote no state dump"
passed
