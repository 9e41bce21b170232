#!/usr/bin/env bash
# The real program with a high-score file it cannot use. A named pipe in the file's
# place: the window comes up at once, one line names the pipe by its full path, and the
# pipe is never written. A damaged file: the window comes up first and the error box
# shows over it, titled with the program's name and wrapped to a readable width; TERM
# ends the program and its box at once, and after a KILL no box is left on the screen.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "a named pipe in the high-score file's place is a POSIX file"

sim start <<'EOF2'
0 cursor screen 40 40
500 screenshot start.png
600 quit
EOF2

# The error boxes on the screen: top-level windows named as the program, without the
# class the game's window has.
boxes() { xwininfo -root -tree | grep -c '"mr\. Wuzzel": ()' || true; }
boxes_are() { [[ $(boxes) == "$1" ]]; }
box_width() { xwininfo -root -tree | sed -n 's/.*"mr\. Wuzzel": ()  \([0-9]*\)x.*/\1/p' | head -1; }
game_window_up() { xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$'; }
# launch: starts the game in the test folder and waits for its window; prints the ms.
launch() {
  local t0
  t0=$(now_ms)
  (cd "$E2E_DIR" && exec "$BUILD/mrwuzzel" >"$E2E_DIR/game.log" 2>&1) &
  GAME_PID=$!
  wait_for 20 game_window_up || fail "no window appeared"
  WID=$(game_window_up | head -1)
  echo $(($(now_ms) - t0)) >"$E2E_DIR/launch_ms"
}
launch_ms() { cat "$E2E_DIR/launch_ms"; }
# ends_within MS: the game gets a TERM and must be gone within MS milliseconds.
ends_within() {
  local t0 pid=$GAME_PID
  t0=$(now_ms)
  kill -TERM "$pid"
  while [[ -e /proc/$pid && $(awk '/^State:/ {print $2}' /proc/$pid/status 2>/dev/null) != Z ]]; do
    (($(now_ms) - t0 < $1)) || return 1
    sleep 0.02
  done
  wait "$pid" 2>/dev/null || true
  GAME_PID=""
}

# --- A named pipe as HIGHSCORE.DAT ---------------------------------------------------------
pointer_to 40 40
mkfifo "$E2E_DIR/HIGHSCORE.DAT"
launch
(($(launch_ms) < 2000)) || fail "with a named pipe the window took $(launch_ms) ms"
wait_for 10 window_shows_frame || fail "the window was never painted"
wait_for 5 grep -q 'named pipe' "$E2E_DIR/game.log" || fail "no word of the pipe: $(cat "$E2E_DIR/game.log")"
[[ $(wc -l <"$E2E_DIR/game.log") == 1 ]] || fail "not one line: $(cat "$E2E_DIR/game.log")"
grep -q "^mrwuzzel: $E2E_DIR/HIGHSCORE.DAT: " "$E2E_DIR/game.log" || fail "the line does not name the full path: $(cat "$E2E_DIR/game.log")"
wait_shows 10 menu shows_ref "$(ref start/start.png)" || fail "the start screen did not come up"
ends_within 1000 || fail "TERM did not end the program within 1 s"
[[ -p "$E2E_DIR/HIGHSCORE.DAT" ]] || fail "the named pipe was replaced"
ls "$E2E_DIR" | grep -q 'HIGHSCORE.DAT.' && fail "files were left beside the pipe: $(ls "$E2E_DIR")"
rm "$E2E_DIR/HIGHSCORE.DAT"

# --- A damaged file, with the error box -----------------------------------------------------
unset MRWUZZEL_NO_MESSAGE_BOX
printf x >"$E2E_DIR/HIGHSCORE.DAT"
boxes_are 0 || fail "an error box is on the screen before the game starts"
launch
(($(launch_ms) < 2000)) || fail "with a damaged file the window took $(launch_ms) ms"
# The frame's left edge, high and low: the box, centred across the screen (at least 1280
# pixels wide, the box at most 640), stays to the right of it.
frame_below_box() { pixel_is 2 100 ffffff && pixel_is 2 440 ffffff; }
wait_for 10 frame_below_box || fail "the window was never painted behind the box"
wait_for 10 boxes_are 1 || fail "no error box appeared"
(($(box_width) <= 640)) || fail "the error box is $(box_width) pixels wide"
grep -q "^mrwuzzel: $E2E_DIR/HIGHSCORE.DAT: the file holds only 1 of the 200 bytes" "$E2E_DIR/game.log" ||
  fail "the line does not say what is wrong in words: $(cat "$E2E_DIR/game.log")"
shot box
ends_within 1000 || fail "TERM did not end the program within 1 s while the box was up"
wait_for 2 boxes_are 0 || fail "the error box outlived the program's TERM"

# After a KILL the box goes with the game.
launch
wait_for 10 boxes_are 1 || fail "no error box appeared the second time"
kill -KILL "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
wait_for 3 boxes_are 0 || fail "the error box outlived the killed program"
[[ $(cat "$E2E_DIR/HIGHSCORE.DAT") == x ]] || fail "the damaged file changed"
passed
