#!/usr/bin/env bash
# The replay's viewer in the real window, on a recording the scenario runner makes (a
# game on "leicht" begun and left to the ghosts for a minute):
#  - the caption says it is a replay, where it stands and how long the game is;
#  - Space pauses: the picture stands (two snapshots a second apart are the same), the
#    caption says "Pause" and its time stands; Right then jumps 5 s ahead, paused still;
#    Space again goes on, and the picture moves;
#  - + doubles the speed ("×2" in the caption);
#  - a click on the game's own close button ends the replay with its "stopped at" line.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "the replay's window is the Linux build's here"

cat >"$E2E_DIR/game.txt" <<'EOF'
100 cursor 214 168
150 mouse down
200 mouse up
60000 quit
EOF
(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --record rec.wuzrec game.txt) || fail "the scenario runner did not record"

caption() { xdotool getwindowname "$WID"; }
# The time the caption shows, in seconds ("Wiedergabe 1:23 / 3:31" gives 83).
shown_seconds() {
  local m s
  IFS=': ' read -r m s < <(caption | sed -n 's/.*Wiedergabe \([0-9]*\):\([0-9]*\) \/ .*/\1 \2/p')
  echo $((10#$m * 60 + 10#$s))
}
caption_has() { [[ $(caption) == *"$1"* ]]; }
caption_lacks() { [[ $(caption) != *"$1"* ]]; }
shown_is() { (($(shown_seconds) == $1)); }
shown_past() { (($(shown_seconds) >= $1)); }
same_picture() { [[ $("$IM_COMPARE" -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

GAME_ARGS=(--replay rec.wuzrec)
start_game
focus_game || fail "the replay's window does not get the keyboard focus"
[[ $(caption) =~ ^"mr. Wuzzel – Wiedergabe "[0-9]+:[0-9]{2}" / "[0-9]+:[0-9]{2}" ×1"$ ]] ||
  fail "the replay's caption is '$(caption)'"
wait_for 20 shown_past 3 || fail "the caption's time does not run: '$(caption)'"

# --- Pause, a jump ahead while paused, and on -----------------------------------------

xdotool key space
wait_for 5 caption_has " – Pause" || fail "Space did not pause: '$(caption)'"
paused_at=$(shown_seconds)
snap paused-1
sleep 1
snap paused-2
same_picture "$E2E_DIR/paused-1.png" "$E2E_DIR/paused-2.png" || fail "the picture moved while paused"
shown_is "$paused_at" || fail "the caption's time ran on while paused: '$(caption)'"

xdotool key Right
wait_for 10 shown_is $((paused_at + 5)) ||
  fail "Right did not jump 5 s ahead of $paused_at s: '$(caption)'"
caption_has " – Pause" || fail "the jump ahead ended the pause: '$(caption)'"
snap jumped
same_picture "$E2E_DIR/paused-2.png" "$E2E_DIR/jumped.png" && fail "the jump ahead shows the same picture"

xdotool key space
wait_for 5 caption_lacks "Pause" || fail "Space did not go on: '$(caption)'"
sleep 1
snap going-on
same_picture "$E2E_DIR/jumped.png" "$E2E_DIR/going-on.png" && fail "the picture stands after the pause"
echo "e2e $E2E_NAME: paused at $paused_at s, jumped to $((paused_at + 5)) s, went on"

# --- Faster ---------------------------------------------------------------------------

xdotool key plus
wait_for 5 caption_has " ×2" || fail "+ did not double the speed: '$(caption)'"

# --- The close button -----------------------------------------------------------------

click_item 3
wait_exit 10
((GAME_RC == 0)) || fail "the replay stopped by its close button exited with $GAME_RC"
grep -q 'stopped at [0-9.]* s$' "$E2E_DIR/game.log" ||
  fail "the replay closed by its close button says: $(cat "$E2E_DIR/game.log")"
passed
