#!/usr/bin/env bash
# The real program against other X clients. A flood of 200,000 Expose events sent to its
# window: the game takes them in time linear in their number, so TERM and INT sent
# right after the flood still end it at once (before, SDL searched its whole queue again
# for each event and the game was deaf for minutes). A window destroyed by another
# client, at the menu, during play (also at scale 2) or hidden by F12: the program ends
# with a line of its own (German under a German locale), not Xlib's raw error text.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "other X clients against the SDL backend's X window"

FLOOD=200000
# What a drain may take on a loaded machine: generous, since here it takes about 0.1 s;
# without the mend 20,000 events alone kept the game busy for over 2 s.
FLOOD_LIMIT_MS=10000

# ends_within MS: the game must be gone within MS milliseconds; prints the time taken.
ends_within() {
  local t0=$1 limit=$2
  while game_running && [[ $(awk '/^State:/ {print $2}' "/proc/$GAME_PID/status" 2>/dev/null) != Z ]]; do
    (($(now_ms) - t0 < limit)) || return 1
    sleep 0.01
  done
  echo $(($(now_ms) - t0))
}

# After the flood is sent, all of it waits for the game; during it, the game takes in
# what has come while more comes (the sender then fails on the window that has gone).
for case in "TERM after" "INT after" "TERM during"; do
  set -- $case
  sig=$1 when=$2
  start_game
  if [[ $when == after ]]; then
    sent_ms=$("$BUILD/x_intruder" expose "$WID" "$FLOOD") || fail "the flood could not be sent"
  else
    "$BUILD/x_intruder" expose "$WID" "$FLOOD" >"$E2E_DIR/sent_ms" 2>/dev/null &
    sender=$!
    HELPER_PIDS+=($sender)
    sleep 0.05
  fi
  t0=$(now_ms)
  kill -"$sig" "$GAME_PID"
  took=$(ends_within "$t0" "$FLOOD_LIMIT_MS") ||
    fail "$sig $when a flood of $FLOOD Expose events did not end the game within $FLOOD_LIMIT_MS ms"
  [[ $when == after ]] && echo "e2e $E2E_NAME: $FLOOD Expose events sent in $sent_ms ms; $sig ended the game $took ms later"
  [[ $when == during ]] && echo "e2e $E2E_NAME: $sig sent 50 ms into a flood of $FLOOD Expose events ended the game $took ms later"
  wait_exit 5
  [[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after $sig $when the flood"
  if [[ $when == during ]]; then wait "$sender" 2>/dev/null || true; fi
done

# After a flood the game still answers: the hover lights the stud under the cursor.
start_game
"$BUILD/x_intruder" expose "$WID" "$FLOOD" >/dev/null || fail "the flood could not be sent"
hover_item 4
wait_shows 10 hover stud_lit 4 || fail "after the flood the stud under the cursor does not light up"
stop_game

# destroyed_window_ends WHEN EXPECTED_LINE: the window destroyed in that state ends the
# game with exit code 1 and that line, and nothing of Xlib's.
destroyed_window_ends() {
  "$BUILD/x_intruder" destroy "$WID" || fail "the window could not be destroyed ($1)"
  wait_exit 10
  [[ $GAME_RC == 1 ]] || fail "exit code $GAME_RC after the window was destroyed ($1)"
  grep -qxF "$2" "$E2E_DIR/game.log" || fail "no line of the program's own ($1): $(cat "$E2E_DIR/game.log")"
  grep -q 'X Error\|BadWindow\|BadDrawable' "$E2E_DIR/game.log" && fail "Xlib's text reached stderr ($1): $(cat "$E2E_DIR/game.log")"
  return 0
}
english="mrwuzzel: another program destroyed the game's window; the game has to stop"
german="mrwuzzel: ein anderes Programm hat das Fenster des Spiels zerstört; das Spiel muss beendet werden"

start_game
destroyed_window_ends "at the menu" "$english"

start_game
click_item 4  # "neues Spiel": the window is drawn on every step
sleep 1
destroyed_window_ends "during play" "$english"

start_game
hold F12 0.3
wait_for 5 window_unmapped || fail "F12 did not hide the window"
destroyed_window_ends "hidden by F12" "$english"

# At scale 2 the server scales through a picture of the window, which goes with it.
GAME_ARGS=(--scale 2)
E2E_SCALE=2
start_game
click_item 4
sleep 1
destroyed_window_ends "during play at scale 2" "$english"
GAME_ARGS=()
E2E_SCALE=1

if locale -a | grep -qi '^de_DE\.utf-\?8$'; then
  export LANGUAGE=de LC_ALL=de_DE.UTF-8
  start_game
  destroyed_window_ends "German" "$german"
  unset LANGUAGE LC_ALL
else
  echo "e2e $E2E_NAME: no German locale here (tools/install-deps.sh generates de_DE.UTF-8): its line is not checked"
fi
passed
