#!/usr/bin/env bash
# The real program records a game with --record and is killed (SIGKILL) in the game's
# second minute, with no chance to complete its file. What it wrote on the way replays:
# the scenario runner says "matches", and the game it shows lasted as long as the game ran
# until the kill, less what the last chunk had not written yet (a chunk a second).
#
# On "Training" the ghosts wander and the time does not count, and the hero keeps walking
# in its start corner, so the game is still on when it is killed (unless wandering ghosts
# caught it three times: then the test is skipped).
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "SIGKILL is a POSIX signal"

private_screen 1280x1024
level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }

GAME_ARGS=(--record rec.wuzrec)
start_game
click_item 8  # "Einstellungen"
click_item 4  # "Training"
park_cursor
wait_shows 3 training eval 'stud_lit 4 && stud_unlit 5' || fail "\"Training\" is not marked"
click_item 9  # "zurück"
hover_item 4  # "neues Spiel"
sleep 0.15
# The game begins between these two readings.
pressed=$(now_ms)
button_down 1
sleep 0.05
button_up
released=$(now_ms)
park_cursor
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"

# Up and down the first column, now and then, into the second minute.
keys=(Up Down)
k=0
while (($(now_ms) - released < 65000)); do
  hold "${keys[k % 2]}" 1.5
  k=$((k + 1))
  sleep 1
done
snap before_kill
# A wandering ghost may still walk into the hero: a capture (and the next round's
# reveal) is part of the game; only three of them end it, and then there is no kill in
# the game's second minute to check.
if lives_shows 0; then
  echo "e2e $E2E_NAME: skipped: the ghosts caught the hero three times before the kill"
  exit "$E2E_SKIPPED"
fi
killing=$(now_ms)
kill -KILL "$GAME_PID"
killed=$(now_ms)
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
[[ -s "$E2E_DIR/rec.wuzrec" ]] || fail "the killed game left no rec.wuzrec"

rc=0
out=$(cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --replay rec.wuzrec 2>"$E2E_DIR/replay.err") || rc=$?
((rc == 0)) || fail "mrwuzzel-sim --replay of the killed game's file exited with $rc: $out $(cat "$E2E_DIR/replay.err")"
# It says that the file was cut off, and replays what there is.
grep -q 'rec.wuzrec' "$E2E_DIR/replay.err" || fail "the replay does not say that rec.wuzrec was cut off"
[[ $out == "Training, level 1, score "*", lives "[123]", "*" s, matches" ]] ||
  fail "mrwuzzel-sim --replay says: $out"
# The game ran at least from the release to the kill's start and at most from the press
# to its end; the recording misses up to the last second before the kill, and 0.5 s more
# are allowed at each end for the game's own ticks on a busy machine.
recorded_ms=$(sed -n 's/.*, \([0-9]*\)\.\([0-9]\) s, matches$/\1\2/p' <<<"$out")00
shortest=$((killing - released - 1500)) longest=$((killed - pressed + 500))
((recorded_ms >= shortest && recorded_ms <= longest)) ||
  fail "the replayed game lasted ${recorded_ms} ms, the game ran $((killing - released)) to $((killed - pressed)) ms"
echo "e2e $E2E_NAME: the game ran $((killing - released))..$((killed - pressed)) ms, the replay shows $recorded_ms ms"
passed
