#!/usr/bin/env bash
# Recordings across the systems: a game recorded by the Linux build's scenario runner
# replays in the Windows build's under Wine, and one recorded under Wine replays on Linux.
# Each replay says "matches" and writes, at a few times, state dumps equal to the ones the
# recording run wrote; both directions tell of the same game.
#
# replay_across.sh LINUX_BUILD WINDOWS_BUILD, with Wine's environment (WINEPREFIX and
# the rest) set by the caller. Exit status 0 when both directions hold.
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
dir=$(mktemp -d /tmp/mrwuzzel-across-XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "replay_across: $*" >&2; exit 1; }

# "extrem" chosen on the settings page, "neues Spiel", the hero two cells up; the ghosts
# catch it at about 20 s (seed 5), the banner shows, the board comes back.
times=(0 3000 10000 21000 28000 31900)
click() { echo "$1 cursor $2 $3"; echo "$(($1 + 50)) mouse down"; echo "$(($1 + 100)) mouse up"; }
game() {
  echo "seed 5"
  click 100 410 168
  click 300 206 309
  click 500 430 214
  click 700 214 168
  echo "3500 key down Up"
  echo "4400 key up Up"
}
dumps() { local t; for t in "${times[@]}"; do echo "$t dump $1-$t.json"; done; }
{ game; dumps d; echo "32000 cursor 300 300"; } | sort -s -n -k1,1 >"$dir/record.txt"
dumps r >"$dir/replay.txt"

linux_sim() { (cd "$1" && "$linux/mrwuzzel-sim" "${@:2}"); }
windows_sim() { (cd "$1" && wine "$windows/mrwuzzel-sim.exe" "${@:2}" | tr -d '\r'); }

# across FROM TO: recorded by FROM's runner, replayed by TO's; the summary in SUMMARY.
across() {
  local from=$1 to=$2 work="$dir/$1-$2" out t
  mkdir -p "$work/record" "$work/replay"
  cp "$dir/record.txt" "$work/record/script.txt"
  "${from}_sim" "$work/record" --record rec.wuzrec script.txt >/dev/null 2>"$work/record.err" ||
    fail "$from: --record failed: $(cat "$work/record.err")"
  cp "$work/record/rec.wuzrec" "$dir/replay.txt" "$work/replay/"
  out=$("${to}_sim" "$work/replay" --replay rec.wuzrec replay.txt 2>"$work/replay.err") ||
    fail "$from to $to: --replay exited with $?: $out $(cat "$work/replay.err")"
  [[ $out == "extrem, level 1, score "*", matches" ]] || fail "$from to $to: --replay says: $out"
  for t in "${times[@]}"; do
    [[ -s "$work/replay/r-$t.json" ]] || fail "$from to $to: no dump at $t ms"
    cmp -s "$work/record/d-$t.json" "$work/replay/r-$t.json" ||
      fail "$from to $to: the dumps at $t ms differ: $(diff "$work/record/d-$t.json" "$work/replay/r-$t.json" | head -5)"
  done
  # The replay writes its dumps and nothing else: no high-score file beside the recording.
  [[ $(cd "$work/replay" && ls | grep -v '^r-.*\.json$' | tr '\n' ' ') == "rec.wuzrec replay.txt " ]] ||
    fail "$from to $to: the replay wrote $(cd "$work/replay" && ls | tr '\n' ' ')"
  SUMMARY=$out
  echo "replay_across: recorded on $from, replayed on $to: $out"
}

across linux windows
first=$SUMMARY
across windows linux
[[ $SUMMARY == "$first" ]] || fail "the two systems played different games: '$first' and '$SUMMARY'"
