#!/usr/bin/env bash
# The window on a real X server, without and with a window manager (openbox on a
# private Xvfb), and no window without one:
# - without any display the program says so in one line and ends with a non-zero code;
# - the program (build/mrwuzzel; keys_probe --window until the game is built) opens a
#   borderless, fixed-size 642 x 460 window "mr. Wuzzel" at (260, 152) and ends with
#   exit code 0 when the session asks it to quit (TERM);
# - what the backend presents reaches the screen pixel for pixel, also a part of it;
# - collapsing (height 0) unmaps the window, and showing it again maps it where it
#   stood, at its new size, repainted;
# - under the window manager, minimising iconifies it, and a restore from outside (as
#   from a task bar) or by the program repaints it.
BUILD=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
e2e_requires linux "the SDL backend's X window and the Linux icon sizes (the Windows window: test_startup_close.sh)"
source "$(dirname "$0")/probe_lib.sh"

# The program's own window, or the probe's stand-in for it until the game is built.
start_program() {
  if [[ -x $BUILD/mrwuzzel ]]; then
    start_game
  else
    start_probe program --window --seconds 120
  fi
}
stop_program() {
  if [[ -n $GAME_PID ]]; then
    kill -TERM "$GAME_PID"
    wait_exit 10
    [[ $GAME_RC == 0 ]] || fail "the program ended with exit code $GAME_RC after TERM"
  else
    stop_probe
  fi
}

# check_program_window: the window's place, size, frame and size hints.
check_program_window() {
  start_program
  [[ $(xdotool search --name '^mr\. Wuzzel$' | wc -l) == 1 ]] ||
    fail "not exactly one window 'mr. Wuzzel'"
  wait_for 5 map_state_is "$WID" IsViewable || fail "the window is $(map_state "$WID")"
  local g
  g=$(geometry "$WID")
  [[ $g == "260 152 642 460" ]] || fail "the window stands at x y w h = $g, not 260 152 642 460"
  xwininfo -id "$WID" | grep -q 'Border width: 0$' || fail "the window has an X border"
  # Not resizable: the smallest and largest sizes it accepts are its own.
  local hints
  hints=$(xprop -id "$WID" WM_NORMAL_HINTS)
  grep -q 'minimum size: 642 by 460' <<<"$hints" &&
    grep -q 'maximum size: 642 by 460' <<<"$hints" || fail "the window can be resized: $hints"
  # Read whole: grep -q would leave at the first line, and xprop, still writing the
  # pictures, would die of SIGPIPE and fail the pipeline.
  [[ $(xprop -id "$WID" _NET_WM_ICON) == '_NET_WM_ICON(CARDINAL)'* ]] || fail "the window has no icon"
  [[ -n $GAME_PID ]] && check_icon_sizes
  if [[ -n $WM ]]; then
    # The window manager was told to draw nothing around it, and did not.
    xprop -id "$WID" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0,' ||
      fail "the window does not ask for no decorations: $(xprop -id "$WID" _MOTIF_WM_HINTS)"
    [[ $(xprop -id "$WID" _NET_FRAME_EXTENTS) == *"= 0, 0, 0, 0" ]] ||
      fail "the window manager framed the window: $(xprop -id "$WID" _NET_FRAME_EXTENTS)"
  fi
  stop_program
}

# check_icon_sizes: the game's icon holds the face at each size the menu's icons are drawn
# at, pixel for pixel as in packaging/icons/, in that order.
check_icon_sizes() {
  window_icon_is 16 32 48 64 128 256 ||
    fail "the window's icon is not the six pictures of packaging/icons (it holds: $(window_icon_sizes))"
}

# pixels_are "X Y RRGGBB"...: window pixels as expected ("pattern" for the probe's own).
pixels_are() {
  local entry x y want got
  for entry in "$@"; do
    set -- $entry
    x=$1 y=$2 want=$3
    [[ $want == pattern ]] && want=$(pattern "$x" "$y")
    got=$(pixel "$x" "$y")
    [[ $got == "$want" ]] || fail "window pixel ($x, $y) is $got, not $want"
  done
}
# Corners, the middle and the edges of a 642 x H window.
pattern_shows() {
  local h=$1
  wait_for 5 pixel_is 0 0 "$(pattern 0 0)" || fail "the window was not painted"
  pixels_are "0 0 pattern" "641 0 pattern" "0 $((h - 1)) pattern" "641 $((h - 1)) pattern" \
    "321 230 pattern" "255 256 pattern"
}

# check_present_and_collapse: the probe's window on this display.
check_present_and_collapse() {
  start_probe present --window --title "window probe $$" --seconds 120
  # The icon (16 x 16, amber on a black ring): black became transparent, amber opaque.
  local icon
  icon=$(xprop -id "$PWID" -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON | tr -d ',')
  set -- $icon
  [[ $2 == 16 && $3 == 16 && $4 == 0 && ${140} == $((0xFFFFCC00)) ]] ||
    fail "the icon is not 16 x 16 with a transparent ring: ${icon:0:200}"
  pattern_shows 460
  # A part presented alone changes exactly that part.
  send paint 300 200 20 10 00ff00
  pixels_are "300 200 00ff00" "319 209 00ff00" "299 200 pattern" "320 209 pattern" \
    "300 199 pattern" "300 210 pattern"

  # Dragged elsewhere, collapsed, shown again 464 high (the boss key's round trip).
  send bounds 300 100 642 460
  wait_for 5 geometry_is "$PWID" "300 100 642 460" ||
    fail "the window did not move to (300, 100): $(geometry "$PWID")"
  send bounds 300 100 642 0
  wait_for 5 map_state_is "$PWID" IsUnMapped || fail "the collapsed window is $(map_state "$PWID")"
  send bounds 300 100 642 464
  expect "event Expose"
  wait_for 5 map_state_is "$PWID" IsViewable || fail "the shown window is $(map_state "$PWID")"
  wait_for 5 geometry_is "$PWID" "300 100 642 464" ||
    fail "shown again, the window stands at $(geometry "$PWID"), not 300 100 642 464"
  pattern_shows 464
  stop_probe
}

# check_minimize_restore: needs a window manager.
check_minimize_restore() {
  start_probe minimize --window --title "window probe $$" --seconds 120
  pattern_shows 460
  local how
  for how in outside program; do
    send minimize
    expect "event Minimized"
    wait_for 5 map_state_is "$PWID" IsUnMapped ||
      fail "the minimised window is $(map_state "$PWID")"
    mark
    case $how in
      outside) xdotool windowactivate --sync "$PWID" 2>/dev/null ;;
      program) echo restore >&"$PROBE_FD" ;;
    esac
    expect "event Restored"
    expect "event Expose"
    wait_for 5 map_state_is "$PWID" IsViewable ||
      fail "restored ($how), the window is $(map_state "$PWID")"
    geometry_is "$PWID" "260 152 642 460" ||
      fail "restored ($how), the window stands at $(geometry "$PWID")"
    pattern_shows 460
  done
  stop_probe
}

# check_no_display: without any display the program says so in one line and fails.
check_no_display() {
  local program=$BUILD/mrwuzzel rc=0
  [[ -x $program ]] || program=$PROBE
  local out=$E2E_DIR/nodisplay.out err=$E2E_DIR/nodisplay.err
  (cd "$E2E_DIR" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    timeout 10 "$program") >"$out" 2>"$err" || rc=$?
  ((rc != 0 && rc != 124)) || fail "without a display $program ended with exit code $rc"
  [[ $(wc -l <"$err") == 1 ]] && grep -q 'cannot open a display' "$err" ||
    fail "without a display $program said: $(cat "$out" "$err")"
}

check_no_display
WM=""
check_program_window
check_present_and_collapse

# The same under a window manager, on an X server of our own.
command -v openbox >/dev/null || fail "openbox is not installed (apt-get install openbox)"
exec {display_fd}>"$E2E_DIR/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -noreset -nolisten tcp \
  >"$E2E_DIR/xvfb.log" 2>&1 &
EXTRA_PIDS+=($!)
exec {display_fd}>&-
wait_for 10 grep -q '[0-9]' "$E2E_DIR/display" ||
  fail "a private Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
export DISPLAY=:$(tr -dc 0-9 <"$E2E_DIR/display")
openbox >"$E2E_DIR/openbox.log" 2>&1 &
EXTRA_PIDS+=($!)
wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start: $(cat "$E2E_DIR/openbox.log")"
WM=openbox
check_program_window
check_present_and_collapse
check_minimize_restore
echo "e2e $E2E_NAME: passed"
