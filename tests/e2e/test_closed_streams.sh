#!/usr/bin/env bash
# Both programs started with standard input, output and error closed (0<&- 1>&- 2>&-):
# each of them is the null device from the start, so the line about a damaged high-score
# file goes nowhere, not into the window system's connection or a file the program opened
# next. The game's window appears, and TERM ends it; the scenario runner leaves the same
# files as with its streams open.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "it closes the Linux programs' descriptors 0 to 2 and reads them in /proc"

# stream_is PID FD: the descriptor is the null device.
stream_is_null() { [[ $(readlink "/proc/$1/fd/$2") == /dev/null ]]; }

printf x >"$E2E_DIR/HIGHSCORE.DAT"
pointer_to 40 40
(cd "$E2E_DIR" && exec "$BUILD/mrwuzzel" 0<&- 1>&- 2>&-) &
GAME_PID=$!
wait_for 20 xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' ||
  { wait "$GAME_PID" && rc=0 || rc=$?; GAME_PID=""; fail "no window appeared (exit code $rc)"; }
WID=$(xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' | head -1)
wait_for 10 window_shows_frame || fail "the window was never painted"
for fd in 0 1 2; do
  stream_is_null "$GAME_PID" "$fd" || fail "descriptor $fd is $(readlink "/proc/$GAME_PID/fd/$fd"), not /dev/null"
done
# The table was read (and its line written) before the window was first painted.
game_running || { wait "$GAME_PID" && rc=0 || rc=$?; GAME_PID=""; fail "the game ended (exit code $rc)"; }
kill -TERM "$GAME_PID"
wait_exit 5
[[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after TERM"

# The scenario runner, replaying a recording made here: held on a screenshot into a FIFO
# (its open waits for a reader) while its descriptors are looked at.
mkdir "$E2E_DIR/sim"
cd "$E2E_DIR/sim"
printf x >HIGHSCORE.DAT
printf '500 cursor 214 168\n550 mouse down\n600 mouse up\n3000 quit\n' >record.txt
"$BUILD/mrwuzzel-sim" --record rec.wuzrec record.txt 2>/dev/null || fail "the recording for the runner was not made"
mkfifo held.fifo
printf '1000 screenshot held.fifo\n' >script.txt
mkdir tmp
TMPDIR=$PWD/tmp "$BUILD/mrwuzzel-sim" --replay rec.wuzrec script.txt 0<&- 1>&- 2>&- &
sim_pid=$!
HELPER_PIDS+=("$sim_pid")
cd - >/dev/null
# Its replay has begun (its folder is made) and waits for the FIFO's reader.
wait_for 20 bash -c "compgen -G '$E2E_DIR/sim/tmp/*'" || fail "mrwuzzel-sim never began its replay"
for fd in 0 1 2; do
  stream_is_null "$sim_pid" "$fd" || fail "mrwuzzel-sim's descriptor $fd is $(readlink "/proc/$sim_pid/fd/$fd"), not /dev/null"
done
timeout 20 cat "$E2E_DIR/sim/held.fifo" >"$E2E_DIR/sim/held.png" || fail "the screenshot was never written"
wait "$sim_pid" && rc=0 || rc=$?
((rc == 0)) || fail "mrwuzzel-sim ended with exit code $rc"
passed
