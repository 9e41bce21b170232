#!/usr/bin/env bash
# The keys the game polls are read from the whole keyboard: keys_probe sees every one
# of them go down and up while another program has the focus and while its own window
# is collapsed (unmapped), and nothing for keys the game does not poll; the cursor's
# place on the screen, also then. With the focus back, its mouse presses in window
# coordinates, and typed text only while text input is on.
BUILD=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
e2e_requires linux "keys_probe is the SDL backend's own test program"
source "$(dirname "$0")/probe_lib.sh"

focus_is() { [[ $(xdotool getwindowfocus) == "$1" ]]; }

# press XDOTOOL_KEY PROBE_NAME: the probe sees the key go down, then up.
press() {
  mark
  xdotool keydown "$1"
  expect "$2 down"
  xdotool keyup "$1"
  expect "$2 up"
}

start_probe keys --title "keys probe $$" --seconds 120
settle
if grep ' down$' "$PROBE_OUT"; then fail "keys are held down on the X server before the test"; fi

start_other_window "other program $$"
xdotool windowfocus --sync "$OTHER_WID"
wait_for 5 focus_is "$OTHER_WID" || fail "xmessage did not get the focus"
expect "focus off"

# X key name, the name keys_probe prints.
for row in "Return RETURN" "KP_Enter RETURN" "Prior PRIOR" "Next NEXT" "Left LEFT" "Up UP" \
  "Right RIGHT" "Down DOWN" "F12 F12"; do
  set -- $row
  press "$1" "$2"
done
focus_is "$OTHER_WID" || fail "the focus left the other program while keys were pressed"

# Keys the game does not poll change none of the polled ones.
mark
xdotool key F11 a space Escape KP_8 Home
settle
quiet_since_mark

# The cursor in screen coordinates, far from the probe's window, near the screen's corners.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
mark
xdotool mousemove $((screen_w - 277)) $((screen_h - 317))
expect "cursor $((screen_w - 277)) $((screen_h - 317))"

# Collapsed, the window is unmapped; the keyboard and the cursor are still seen.
send bounds 40 40 200 0
wait_for 5 map_state_is "$PWID" IsUnMapped || fail "a collapsed window is $(map_state "$PWID")"
press Up UP
mark
xdotool mousemove 5 $((screen_h - 3))
expect "cursor 5 $((screen_h - 3))"

# Focus back on the probe: mouse buttons in window coordinates, typed text.
send bounds 40 40 200 100
expect "event Expose"
xdotool windowfocus --sync "$PWID"
expect "focus on"
# Button number, the probe's name, a window point (corners catch swapped or shifted axes).
for row in "1 left 17 9" "2 middle 199 99" "3 right 0 0"; do
  set -- $row
  xdotool mousemove --sync $((40 + $3)) $((40 + $4))
  mark
  xdotool mousedown "$1"
  expect "event MouseDown $3 $4 $2"
  xdotool mouseup "$1"
  expect "event MouseUp $3 $4 $2"
done

# Without text input, typing reaches nobody; with it, text (also beyond ASCII) and
# Backspace arrive.
send textinput off
mark
xdotool type --delay 30 "xy"
xdotool key BackSpace
settle
quiet_since_mark
send textinput on
xdotool type --delay 30 "aé"
xdotool key BackSpace
expect "event TextInput a"
expect "event TextInput é"
expect "event Backspace"

stop_probe

# The plain use: a probe that runs until it has seen F12, pressed while another
# program has the focus, ends by itself with exit code 0.
"$PROBE" --title "keys probe $$ until" --seconds 30 --until F12 >"$E2E_DIR/until.out" 2>&1 &
PROBE_PID=$!
PROBE_OUT=$E2E_DIR/until.out
wait_for 10 grep -qx ready "$PROBE_OUT" || fail "keys_probe --until F12 did not start"
xdotool windowfocus --sync "$OTHER_WID"
wait_for 5 focus_is "$OTHER_WID" || fail "xmessage did not get the focus back"
press F12 F12
wait_for 5 bash -c "! kill -0 $PROBE_PID" || fail "keys_probe --until F12 did not end after F12"
rc=0
wait "$PROBE_PID" || rc=$?
PROBE_PID=""
((rc == 0)) || fail "keys_probe --until F12 ended with exit code $rc"
echo "e2e $E2E_NAME: passed"
