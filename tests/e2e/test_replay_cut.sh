#!/usr/bin/env bash
# A recording cut at half its length (a partial download) plays in the window as far as
# its whole chunks go: one line on stderr says where it ends, and the replay matches up
# to there (exit code 0).
BUILD=$1
source "$(dirname "$0")/lib.sh"

# A game of 40 s, recorded by the scenario runner, then cut in the middle.
record_sim_game whole.wuzrec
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
