#!/usr/bin/env bash
# A recording cut at half its length (a partial download) plays in the window as far as
# its whole chunks go: one line on stderr says where it ends, and the replay matches up
# to there (exit code 0).
BUILD=$1
source "$(dirname "$0")/lib.sh"

# A game of 40 s, recorded by the scenario runner, then cut in the middle.
script=$'100 cursor 214 168\n150 mouse down\n200 mouse up\n'
for ((t = 2000; t < 40000; t += 2000)); do
  script+="$t key down Up"$'\n'"$((t + 1000)) key up Up"$'\n'
done
script+=$'40000 quit\n'
printf '%s' "$script" >"$E2E_DIR/record.txt"
(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --record whole.wuzrec record.txt) || fail "the recording was not made"
size=$(stat -c %s "$E2E_DIR/whole.wuzrec")
head -c $((size / 2)) "$E2E_DIR/whole.wuzrec" >"$E2E_DIR/rec.wuzrec"

pointer_to 40 40
GAME_RC=0
(cd "$E2E_DIR" && exec timeout 60 "$BUILD/mrwuzzel" --replay rec.wuzrec --speed 16 >game.log 2>&1) || GAME_RC=$?
log=$(cat "$E2E_DIR/game.log")
((GAME_RC == 0)) || fail "the cut recording's replay exited with $GAME_RC: $log"
grep -q 'rec.wuzrec is cut short after [0-9]* bytes: it plays as far as its whole chunks go, to [0-9.]* s$' <<<"$log" ||
  fail "no line on where the cut recording ends: $log"
grep -q ', matches$' <<<"$log" || fail "the cut recording's replay says: $log"
# The runner says the same of it.
out=$(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --replay rec.wuzrec 2>/dev/null) || fail "mrwuzzel-sim refused the cut recording"
[[ $out == "$(tail -1 <<<"$log")" ]] || fail "the window says '$(tail -1 <<<"$log")', the runner '$out'"
passed
