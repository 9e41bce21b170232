# Helpers for the end-to-end tests: the real program under X, driven with xdotool and
# read back from screenshots. Source it; BUILD must be set to the build folder.
# Every wait polls for what must appear, with a timeout, so the tests do not flake.

set -euo pipefail
: "${BUILD:?}"
E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
E2E_DIR=$(mktemp -d "/tmp/mrwuzzel-e2e-$E2E_NAME-XXXXXX")
E2E_ARTIFACTS="$BUILD/e2e-artifacts/$E2E_NAME"
GAME_PID=""
WID=""

e2e_cleanup() {
  local rc=$?
  if [[ -n "$GAME_PID" ]] && kill -0 "$GAME_PID" 2>/dev/null; then kill "$GAME_PID" 2>/dev/null || true; fi
  for k in Left Up Right Down F12 Return Prior Next; do xdotool keyup "$k" 2>/dev/null || true; done
  if ((rc != 0)); then
    mkdir -p "$E2E_ARTIFACTS"
    cp "$E2E_DIR"/*.png "$E2E_DIR"/game.log "$E2E_ARTIFACTS"/ 2>/dev/null || true
    echo "e2e $E2E_NAME: FAILED; screenshots kept in $E2E_ARTIFACTS" >&2
  fi
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() { echo "e2e $E2E_NAME: $*" >&2; shot "failure"; exit 1; }

# wait_for TIMEOUT_SECONDS COMMAND...: polls every 50 ms until COMMAND succeeds.
wait_for() {
  local timeout=$1; shift
  local end=$((SECONDS + timeout))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# Starts the game in the test folder and waits for its window.
start_game() {
  (cd "$E2E_DIR" && exec "$BUILD/mrwuzzel" >"$E2E_DIR/game.log" 2>&1) &
  GAME_PID=$!
  wait_for 20 xdotool search --name '^mr\. Wuzzel$' || fail "no window appeared"
  WID=$(xdotool search --name '^mr\. Wuzzel$' | head -1)
  wait_for 10 window_shows_frame || fail "the window was never painted"
}

window_geometry() { xdotool getwindowgeometry --shell "$WID"; }
window_x() { window_geometry | sed -n 's/^X=//p'; }
window_y() { window_geometry | sed -n 's/^Y=//p'; }

# shot NAME: a screenshot of the whole screen as NAME.png in the test folder.
shot() { import -window root "$E2E_DIR/$1.png" 2>/dev/null || true; }

# pixel X Y: the colour of a window pixel as rrggbb, read from a fresh screenshot.
pixel() {
  local x=$(($(window_x) + $1)) y=$(($(window_y) + $2))
  import -window root -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr A-F a-f
}
pixel_is() { [[ "$(pixel "$1" "$2")" == "$3" ]]; }
pixel_is_not() { [[ "$(pixel "$1" "$2")" != "$3" ]]; }
window_shows_frame() { pixel_is 2 100 ffffff && pixel_is 640 100 808080; }

# click X Y: moves the cursor to a window point, waits two ticks for the hover, clicks.
click() {
  xdotool mousemove $(($(window_x) + $1)) $(($(window_y) + $2))
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
# hold KEY SECONDS
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

game_running() { kill -0 "$GAME_PID" 2>/dev/null; }
# wait_exit TIMEOUT: waits for the game to end; its exit code in GAME_RC.
wait_exit() {
  wait_for "$1" bash -c "! kill -0 $GAME_PID" || fail "the game did not end"
  wait "$GAME_PID" && GAME_RC=0 || GAME_RC=$?
  GAME_PID=""
}
