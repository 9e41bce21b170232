#!/usr/bin/env bash
# Keeps every file the headless scenario suite writes, for comparing two builds
# byte for byte (say, before and after a restructuring):
#   bash tools/sim/keep-scenarios.sh BUILD OUTDIR
#   diff -r OUTDIR_BEFORE OUTDIR_AFTER
# BUILD is a Linux build (test_sim, test_presentation, test_help, mrwuzzel-sim) or a
# Windows build (the same as .exe, run under Wine; WINEPREFIX as you have it). OUTDIR
# must not exist yet or be empty. It gets:
#   sim/SUITE.TEST/NN/   every run of the scenario runner by test_sim (MRWUZZEL_SIM_KEEP):
#                        its script, stderr.txt, exit-code.txt, screenshots, dumps,
#                        HIGHSCORE.DAT
#   round_end_frames/    every frame the window showed from a cleared level to the next
#                        (test_presentation; Linux only: the test finds its folder in /proc)
#   help_pages/          the help page at four scroll places (test_help)
#   scenario-12s/        bench/scenario-12s.txt run by mrwuzzel-sim, with a screenshot,
#                        the back buffer and a dump at its end
# The exit status is non-zero when a test failed (the files are kept all the same).
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: keep-scenarios.sh BUILD OUTDIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
out=$2
if [[ -e $out ]] && [[ -n $(ls -A "$out") ]]; then
  echo "keep-scenarios: $out is not empty" >&2
  exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [[ -x $build/test_sim ]]; then
  exe="" run=()
  here() { printf '%s' "$1"; }
elif [[ -f $build/test_sim.exe ]]; then
  exe=.exe run=(wine)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" MRWUZZEL_NO_MESSAGE_BOX=1
  # Windows programs get the folders as Windows paths.
  here() { winepath -w "$1"; }
else
  echo "keep-scenarios: no test_sim or test_sim.exe in $build" >&2
  exit 2
fi

status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A test's log has its timings in it: shown when it failed, never kept.
check() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "keep-scenarios: failed: $*" >&2
    status=1
  fi
}
mkdir -p "$out/sim" "$out/help_pages" "$out/scenario-12s"
cd "$build"
check env MRWUZZEL_SIM_KEEP="$(here "$out/sim")" "${run[@]}" "./test_sim$exe" --gtest_color=no
check env HELP_PAGE_PNG_DIR="$(here "$out/help_pages")" "${run[@]}" "./test_help$exe" \
  --gtest_color=no --gtest_filter='HelpScroll.PagesAtTheUsualPlaces*'
if [[ -z $exe ]]; then
  # The strip test writes its frames beside itself, into a folder it empties first.
  check ./test_presentation --gtest_color=no --gtest_filter='RoundEndStrip.*'
  cp -r "$build/round_end_frames" "$out/round_end_frames"
fi
# The benchmark scenario, with what it shows at its end.
{
  grep -v ' quit$' "$src/bench/scenario-12s.txt"
  printf '%s\n' "12000 screenshot end.png" "12000 backbuffer end-back.png" "12000 dump end.json" \
    "12000 quit"
} >"$out/scenario-12s/script.txt"
rc=0
(cd "$out/scenario-12s" && "${run[@]}" "$build/mrwuzzel-sim$exe" script.txt 2>stderr.txt) || rc=$?
echo "$rc" >"$out/scenario-12s/exit-code.txt"
((rc == 0)) || { echo "keep-scenarios: the 12 s scenario failed ($rc)" >&2; status=1; }
echo "keep-scenarios: $(find "$out" -type f | wc -l) files in $out"
exit $status
