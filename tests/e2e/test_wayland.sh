#!/usr/bin/env bash
# The real program in a Wayland session, through XWayland: Weston with its headless
# backend and XWayland, on a private runtime folder.
# - the window appears as an X window of Weston's XWayland, framed by Weston's window
#   manager, at the asked place (260, 152) in X coordinates, 642 x 460. Weston maps the
#   frame at (0, 0) and moves it to its place a frame of the compositor later, so the
#   place is waited for; a window that was asked to move (or raise) before its map is
#   put at Weston's own place, (32, 32), for good, now and then: the window manager's
#   log shows no request of ours on the window before its map request;
# - its first frame is the start screen, pixel for pixel as the headless build draws
#   it, read back from the window itself (XGetImage);
# - a close request, as Weston's close button sends it (WM_DELETE_WINDOW), ends it
#   with exit code 0, and XWayland is still there afterwards.
# No input is injected here: Debian 12's Xwayland ends (exit code 6) when xdotool
# moves the pointer, and took the program with it. Mouse and keys are tested on Xvfb by
# the other tests; what differs under Wayland is only how the window gets onto the
# screen, and that is what this test shows.
BUILD=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
e2e_requires linux "Weston and XWayland run the Linux build"

command -v weston >/dev/null || fail "weston is not installed (apt-get install weston)"
command -v Xwayland >/dev/null || fail "Xwayland is not installed (apt-get install xwayland)"
CLOSE_REQUEST=$BUILD/close_request
[[ -x $CLOSE_REQUEST ]] || fail "no $CLOSE_REQUEST: build it"

sim start <<'EOF_SIM'
0 cursor screen 40 40
500 screenshot start.png
600 quit
EOF_SIM

# Weston in a runtime folder of its own (the Wayland socket lives there, mode 0700).
# It starts Xwayland on the first free X display and names it in its log; its helpers
# and Xwayland are its children and end with it.
runtime=$E2E_DIR/runtime
mkdir -m 700 "$runtime"
socket=mrwuzzel-e2e-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --xwayland --socket="$socket" \
  --width=1280 --height=1024 --log="$E2E_DIR/weston.log" --logger-scopes=log,xwm-wm-x11 >"$E2E_DIR/weston.out" 2>&1 &
weston_pid=$!
HELPER_PIDS+=($weston_pid)
wait_for 20 grep -q 'xserver listening on display :[0-9]' "$E2E_DIR/weston.log" ||
  fail "weston did not start XWayland: $(tail -5 "$E2E_DIR/weston.log" "$E2E_DIR/weston.out" 2>&1)"
wl_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_DIR/weston.log" | head -1)
# on_wayland COMMAND...: runs an X client on Weston's XWayland, as a program of the
# Wayland session (both variables set, as a Wayland desktop sets them).
on_wayland() { DISPLAY=$wl_display WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$runtime "$@"; }
wait_for 20 on_wayland xdpyinfo || fail "XWayland on $wl_display does not answer"

(cd "$E2E_DIR" && exec env DISPLAY="$wl_display" WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$runtime" \
  "$BUILD/mrwuzzel" >"$E2E_DIR/game.log" 2>&1) &
GAME_PID=$!
wait_for 20 on_wayland xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' ||
  fail "no window appeared on XWayland: $(cat "$E2E_DIR/game.log")"
WID=$(on_wayland xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' | head -1)
wait_for 10 bash -c "DISPLAY=$wl_display xwininfo -id $WID | grep -q 'Map State: IsViewable'" ||
  fail "the window was never shown"

# Where it stands: at the asked place on the root, inside a frame of Weston's window
# manager (a parent window larger than it, not the root).
stands() {
  local info
  info=$(on_wayland xwininfo -id "$WID")
  ax=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  ay=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  [[ "$ax $ay $w $h" == "260 152 642 460" ]]
}
# What the window manager was told before it took the window over (its debug log, one
# line per event: the map request names the place it takes for the window's own).
wid_dec=$((WID))
xwm_log=$(grep -E "XCB_(CONFIGURE_REQUEST|MAP_REQUEST) \(window $wid_dec[,)]" "$E2E_DIR/weston.log" || true)
if ! wait_for 5 stands; then
  stands || true
  mkdir -p "$E2E_ARTIFACTS" && cp "$E2E_DIR/weston.log" "$E2E_ARTIFACTS/" || true
  fail "the window stands at x y w h = $ax $ay $w $h, not 260 152 642 460; the window manager's log: $(grep -E "window $wid_dec|XWM: configure" "$E2E_DIR/weston.log" | sed 's/^\[[^]]*\]//')"
fi
[[ -n $xwm_log ]] || fail "the window manager's log has no map request of the window: $(grep -c xwm-wm-x11 "$E2E_DIR/weston.log") lines of it"
first=$(head -1 <<<"$xwm_log")
[[ $first == *XCB_MAP_REQUEST* ]] || fail "the program asked the window manager to configure the window before mapping it: $first"
[[ $first == *"@ 260,152)"* ]] || fail "the window manager took the window for one at another place: $first"
sed -n 2p <<<"$xwm_log" | grep -q XCB_MAP_REQUEST && fail "the window was mapped twice: $xwm_log"
root=$(on_wayland xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
parent=$(on_wayland xwininfo -tree -id "$WID" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
[[ -n $parent && $parent != "$root" ]] || fail "the window has no frame: its parent is the root"
pinfo=$(on_wayland xwininfo -id "$parent")
pw=$(sed -n 's/.*Width: *//p' <<<"$pinfo")
ph=$(sed -n 's/.*Height: *//p' <<<"$pinfo")
((pw > 642 && ph > 460)) || fail "the frame $parent is ${pw}x$ph, not larger than the window"

# The first frame: snapshots of the window itself (XGetImage on it) until it shows the
# start screen. Nothing else comes before it; a window still black, or caught while the
# first present is on its way, is polled again.
SHOT=$E2E_DIR/start.png
shows_start() {
  on_wayland "$IM_IMPORT" -window "$WID" "$SHOT" 2>/dev/null && shows_ref "$(ref start/start.png)"
}
wait_for 10 shows_start || fail "the window never showed the start screen (ref/start/start.png)"
on_wayland "$IM_IMPORT" -window "$parent" "$E2E_DIR/framed.png" 2>/dev/null || true

# A close request ends the program, with exit code 0; XWayland lives on.
on_wayland "$CLOSE_REQUEST" "$WID" || fail "the close request could not be sent"
wait_exit 10
[[ $GAME_RC == 0 ]] || fail "the program ended with exit code $GAME_RC after the close request: $(cat "$E2E_DIR/game.log")"
on_wayland xdpyinfo >/dev/null 2>&1 || fail "XWayland has gone: $(tail -5 "$E2E_DIR/weston.log")"
kill -0 "$weston_pid" 2>/dev/null || fail "weston has gone: $(tail -5 "$E2E_DIR/weston.log")"
passed
