# Helpers for the tests that drive keys_probe, the platform layer's own test program:
# start it with a pipe for its commands, wait for the lines it prints, and start the
# other X programs a test needs. Source it after lib.sh.

PROBE=$BUILD/keys_probe
E2E_DISPLAY=${DISPLAY:?DISPLAY must name the X server to test on}
[[ -x $PROBE ]] || fail "$PROBE is not built"
PROBE_PID=""
PROBE_OUT=""
PWID=""
MARK=0
PROBE_RUNS=0
EXTRA_PIDS=()  # other programs started here: a second window, an X server, a window manager

# Keys and buttons a failed test may have left down on the X server (lib.sh releases
# the game's own keys).
release_input() {
  local k
  for k in KP_Enter F11 a space Escape KP_8 Home BackSpace; do
    xdotool keyup "$k" 2>/dev/null || true
  done
  for k in 1 2 3; do xdotool mouseup "$k" 2>/dev/null || true; done
}
probe_cleanup() {
  local i
  if [[ -n $PROBE_PID ]]; then kill "$PROBE_PID" 2>/dev/null || true; fi
  release_input
  # Last started first: a window manager before its X server.
  for ((i = ${#EXTRA_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${EXTRA_PIDS[i]}" 2>/dev/null || true
  done
  export DISPLAY=$E2E_DISPLAY  # lib.sh's cleanup releases keys on the display the test was given
}
# lib.sh's cleanup is handed the test's exit status. (Not by a "(exit $rc)" before it:
# under set -e that ended the shell there, so a failed test left the game, its helpers
# and its folder behind and kept no screenshots.)
trap 'rc=$?; probe_cleanup; e2e_cleanup "$rc"' EXIT

# The colour keys_probe paints at window point (X, Y), as rrggbb.
pattern() { printf '%02x%02x%02x' $(($1 & 255)) $(($2 & 255)) $((($1 + $2) & 255)); }

# start_probe NAME ARGS...: starts keys_probe ARGS --commands, reading commands from a
# pipe, and waits for its window. Sets PROBE_PID, PROBE_OUT and PWID (and WID for lib.sh).
start_probe() {
  PROBE_RUNS=$((PROBE_RUNS + 1))
  local base=$E2E_DIR/$1.$PROBE_RUNS
  shift
  PROBE_OUT=$base.out
  mkfifo "$base.in"
  "$PROBE" --commands "$@" <"$base.in" >"$PROBE_OUT" 2>"$base.err" &
  PROBE_PID=$!
  exec {PROBE_FD}>"$base.in"
  MARK=0
  wait_for 10 grep -qx ready "$PROBE_OUT" ||
    fail "keys_probe did not start: $(tr '\n' ' ' <"$base.err")"
  wait_for 10 xdotool search --pid "$PROBE_PID" || fail "keys_probe's window is not on $DISPLAY"
  PWID=$(xdotool search --pid "$PROBE_PID" | head -1)
  WID=$PWID
}

# stop_probe: closes the probe's window with a quit request (TERM, as a session
# manager would) and expects it to end with exit code 0.
stop_probe() {
  exec {PROBE_FD}>&-
  kill -TERM "$PROBE_PID"
  local rc=0
  wait "$PROBE_PID" || rc=$?
  PROBE_PID=""
  ((rc == 0)) || fail "keys_probe ended with exit code $rc after TERM"
}

# mark: later expectations look only at what the probe says from now on.
mark() { MARK=$(wc -l <"$PROBE_OUT"); }
since_mark() { tail -n +$((MARK + 1)) "$PROBE_OUT"; }
probe_said() { since_mark | grep -qxF -- "$1"; }
# expect LINE [TIMEOUT]: waits until the probe has said LINE since the mark.
expect() {
  wait_for "${2:-5}" probe_said "$1" ||
    fail "keys_probe never said '$1'; since the last step it said: $(since_mark | tr '\n' '|')"
}
# send COMMAND: marks, sends the command and waits until the probe has run it.
send() {
  mark
  echo "$*" >&"$PROBE_FD"
  expect "ok $*"
}
# settle: the probe takes in every event sent to it so far; the mark stays.
settle() {
  echo sync >&"$PROBE_FD"
  expect "ok sync"
}
# quiet_since_mark: the probe said nothing since the mark but the acknowledgements.
quiet_since_mark() {
  local other
  other=$(since_mark | grep -v '^ok ' || true)
  [[ -z $other ]] || fail "keys_probe reported what it must not: $(tr '\n' '|' <<<"$other")"
}

map_state() { xwininfo -id "$1" | sed -n 's/^ *Map State: *//p'; }
map_state_is() { [[ $(map_state "$1") == "$2" ]]; }
# geometry WID: "X Y WIDTH HEIGHT" of the window on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
geometry_is() { [[ $(geometry "$1") == "$2" ]]; }

# start_other_window TITLE: another program's window (xmessage) at the right of the
# screen; sets OTHER_WID.
start_other_window() {
  xmessage -title "$1" -geometry +900+700 "another program" >/dev/null 2>&1 &
  EXTRA_PIDS+=($!)
  wait_for 10 xdotool search --name "^$1\$" || fail "xmessage's window did not appear"
  OTHER_WID=$(xdotool search --name "^$1\$" | head -1)
}
