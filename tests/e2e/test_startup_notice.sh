#!/usr/bin/env bash
# The real program started as a launcher starts a menu entry with StartupNotify=true:
# with the start's name in DESKTOP_STARTUP_ID, its window carries the name in
# _NET_STARTUP_ID, and the desktop hears "remove" for it once the window is up (the
# name quoted, its quotes and backslashes escaped, over several client messages), once.
# A name with a control byte is neither put on the window nor sent anywhere: one line
# on stderr says so and the game starts as ever. Without a name nothing is sent.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "the start-up feedback is X11's"

unset DESKTOP_STARTUP_ID  # a start of the session running the tests is not ours
PROBE=$BUILD/startup_info
[[ -x $PROBE ]] || fail "no $PROBE: build it"

# start_announced NAME: starts the game with DESKTOP_STARTUP_ID=NAME (unset when NAME is
# "-") while the probe watches the root window; once the window is painted another
# client sends a marker, which comes after anything the game sent before it showed
# itself. The messages seen, one a line, in $E2E_DIR/messages.txt.
start_announced() {
  local marker="marker-$$-$RANDOM"
  "$PROBE" watch "$marker" >"$E2E_DIR/messages.txt" &
  local probe=$!
  HELPER_PIDS+=($probe)
  wait_for 10 grep -qx ready "$E2E_DIR/messages.txt" || fail "the probe does not watch the root window"
  if [[ $1 == - ]]; then start_game; else DESKTOP_STARTUP_ID=$1 start_game; fi
  "$PROBE" send "$marker" || fail "the marker could not be sent"
  wait_for 10 bash -c "! kill -0 $probe" || fail "the probe did not see the marker: $(cat "$E2E_DIR/messages.txt")"
  sed -i -e 1d -e '$d' "$E2E_DIR/messages.txt"
}

# A name with what needs escaping, longer than one client message.
name='menu-4711 "mr. Wuzzel" C:\games_TIME8150'
start_announced "$name"
[[ $("$PROBE" id "$WID") == "$name" ]] || fail "the window's _NET_STARTUP_ID is '$("$PROBE" id "$WID")', not '$name'"
expected='remove: ID="menu-4711 \"mr. Wuzzel\" C:\\games_TIME8150"'
[[ $(cat "$E2E_DIR/messages.txt") == "$expected" ]] ||
  fail "the desktop heard '$(cat "$E2E_DIR/messages.txt")', not just '$expected'"
# F12 hides and shows the window again: the start stays complete, nothing is sent.
"$PROBE" watch "again-$$" >"$E2E_DIR/again.txt" &
HELPER_PIDS+=($!)
wait_for 10 grep -qx ready "$E2E_DIR/again.txt" || fail "the probe does not watch the root window"
focus_game
f12_hides || fail "F12 did not hide the window"
f12_brings_back real_height_is 464 || fail "F12 did not bring the window back"
wait_for 10 window_shows_frame || fail "the window was not painted again"
"$PROBE" send "again-$$"
wait_for 10 bash -c "[[ \$(tail -1 '$E2E_DIR/again.txt') == again-$$ ]]" || fail "the probe did not see the marker"
[[ $(sed -e 1d -e '$d' "$E2E_DIR/again.txt") == "" ]] || fail "showing the window again sent: $(cat "$E2E_DIR/again.txt")"
stop_game

# A name with a control byte: left out, with a line on stderr.
start_announced $'menu-1\x01_TIME2'
[[ ! -s $E2E_DIR/messages.txt ]] || fail "a name with a control byte was sent: $(cat -v "$E2E_DIR/messages.txt")"
"$PROBE" id "$WID" >/dev/null 2>&1 && fail "a name with a control byte was put on the window"
grep -q DESKTOP_STARTUP_ID "$E2E_DIR/game.log" || fail "nothing on stderr about the refused name: $(cat "$E2E_DIR/game.log")"
stop_game

# No name: nothing on the window, nothing sent.
start_announced -
[[ ! -s $E2E_DIR/messages.txt ]] || fail "without a name the desktop heard: $(cat "$E2E_DIR/messages.txt")"
"$PROBE" id "$WID" >/dev/null 2>&1 && fail "without a name the window has a _NET_STARTUP_ID"
passed
