#!/usr/bin/env bash
# The instructions the game executes in twelve seconds of play: bench/scenario-12s.txt run
# by the scenario runner (BUILD/mrwuzzel-sim, on the headless backend's virtual clock)
# under callgrind. Prints the total instruction count (Ir) of the whole process, start-up
# included; callgrind counts instructions, not time, so the figure hardly moves from run
# to run on the same machine and libraries, whatever the load:
#   bash bench/measure-callgrind.sh BUILD [RUNS]
# RUNS (1 unless given) runs it that many times and prints each count and their median
# (the libraries' start-up moves the total by up to 0.15 % between runs). KEEP=DIR keeps the
# callgrind output files (callgrind_annotate DIR/callgrind.out.1 shows where they went).
set -euo pipefail
[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: measure-callgrind.sh BUILD [RUNS]" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
sim=$(cd "$1" && pwd)/mrwuzzel-sim
runs=${2:-1}
[[ -x $sim ]] || { echo "measure-callgrind: no $sim" >&2; exit 2; }
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "measure-callgrind: RUNS must be a number" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "measure-callgrind: needs valgrind" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/bench/scenario-12s.txt" "$work/script.txt"
for r in $(seq "$runs"); do
  # A fresh folder each time: the run writes HIGHSCORE.DAT where it runs.
  rm -f "$work/HIGHSCORE.DAT"
  if ! (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out.$r" \
      "$sim" script.txt >"$work/log.$r" 2>&1); then
    cat "$work/log.$r" >&2
    echo "measure-callgrind: the scenario failed" >&2
    exit 1
  fi
  ir=$(sed -n 's/^totals: \([0-9]*\).*/\1/p' "$work/callgrind.out.$r")
  [[ -n $ir ]] || ir=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$work/callgrind.out.$r")
  [[ -n $ir ]] || { echo "measure-callgrind: no total in the callgrind output" >&2; exit 1; }
  echo "run $r: Ir $ir"
  echo "$ir" >>"$work/counts"
done
median() {
  sort -n | awk '{ v[NR] = $1 }
                END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
((runs == 1)) || echo "median: Ir $(median <"$work/counts")"
if [[ -n ${KEEP:-} ]]; then
  mkdir -p "$KEEP"
  cp "$work"/callgrind.out.* "$KEEP"/
fi
