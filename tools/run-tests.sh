#!/usr/bin/env bash
# Builds mr. Wuzzel and runs the whole test suite: unit and scenario tests with the check
# of the source folders' floors, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the end-to-end tests of the real program under X (an Xvfb
# of our own when no display is set, or always under CI; 2048 x 1536, room for the window
# at scale 2), and the fuzz smoke. A failing step does not stop the later
# ones; the closing line "tests: P passed, F failed, S skipped" adds up what every step
# reported, and the script exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d)
passed=0 failed=0 skipped=0

cleanup() {
  if [[ -n "${xvfb_pid:-}" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$logs"
}
trap cleanup EXIT

# count_ctest LOG RC: ctest's "NN% tests passed, F tests failed out of T" line, where T
# takes in the skipped tests, which ctest lists as "(Skipped)" under "did not run".
count_ctest() {
  local t f s
  read -r t f s < <(awk '
    / tests failed out of [0-9]+$/ { t = $NF; f = $4; seen = 1 }
    /^The following tests did not run:$/ { list = 1; next }
    list && !/^[ \t]/ { list = 0 }
    list && / \(Skipped\)$/ { s++ }
    END { if (seen) print t, f, s + 0 }' "$1") || true
  if [[ -z ${t:-} ]]; then
    echo "run-tests: no ctest summary in the output above" >&2
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + t - f - s)) failed=$((failed + f)) skipped=$((skipped + s))
  # ctest failed with no failed test (no tests found, a bad option): count it once.
  ((${2} == 0 || f > 0)) || failed=$((failed + 1))
}

if [[ -z "${DISPLAY:-}" || -n "${CI:-}" ]]; then
  for n in $(seq 90 140); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break; done
  Xvfb ":$n" -screen 0 2048x1536x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "run-tests: Xvfb did not start" >&2; exit 1; }
fi
export SDL_AUDIODRIVER=dummy MRWUZZEL_NO_MESSAGE_BOX=1
# The packages the tests make (cpack for lintian and for the install check) are dated
# by the last commit, as a release is: the same sources give the same bytes.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
rc=0
(cd build && ctest -j"$jobs" --output-on-failure --timeout 600) | tee "$logs/ctest.txt" || rc=$?
count_ctest "$logs/ctest.txt" "$rc"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMRWUZZEL_SANITIZE=ON -DMRWUZZEL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
rc=0
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j"$jobs" --output-on-failure --timeout 900 -LE "e2e|layers|packaging") | tee "$logs/ctest-asan.txt" || rc=$?
count_ctest "$logs/ctest-asan.txt" "$rc"

echo "== Windows: cross build, tests under Wine"  # counted from "wine-tests: P passed, F failed, S skipped"
rc=0; bash tools/win/run-wine-tests.sh 2>&1 | tee "$logs/wine.txt" || rc=$?
read -r p f s < <(sed -n 's/^wine-tests: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3/p' "$logs/wine.txt") || true
passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
((rc == 0 || ${f:-0} > 0)) || failed=$((failed + 1))

echo "== fuzz smoke (libFuzzer, 60 s per target)"
# Each target counts as one test: "fuzz-smoke: T ok, ..." or "fuzz-smoke: T FAILED ...".
rc=0
bash tools/fuzz-smoke.sh 2>&1 | tee "$logs/fuzz.txt" || rc=$?
ok=$(grep -cE '^fuzz-smoke: [^ ]+ ok,' "$logs/fuzz.txt" || true)
bad=$(grep -cE '^fuzz-smoke: [^ ]+ FAILED' "$logs/fuzz.txt" || true)
passed=$((passed + ok)) failed=$((failed + bad))
# Failed before any target ran (the build, say): count it once.
((rc == 0 || bad > 0)) || failed=$((failed + 1))

echo "== the browser: the web build, its runner under node, the page in headless Chromium"
# Counted from "web-sim: P passed, F failed, S skipped" and "web-tests: P passed, F failed,
# S skipped"; a build that fails counts once.
export NODE_PATH=/usr/share/nodejs
rc=0
{ emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build-web -j"$jobs"; } \
  2>&1 | tail -n 40 || rc=$?
if ((rc != 0)) || [[ ! -f build-web/mrwuzzel-sim.js || ! -f build-web/site/mrwuzzel.wasm ]]; then
  echo "run-tests: the web build failed" >&2
  failed=$((failed + 1))
else
  for t in sim browser; do
    if [[ $t == sim ]]; then script=tests/web/sim_crosscheck.sh; tag=web-sim
    else script=tests/web/run-browser-tests.sh; tag=web-tests; fi
    rc=0; bash "$script" build-web build 2>&1 | tee "$logs/$tag.txt" || rc=$?
    read -r p f s < <(sed -n "s/^$tag: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3/p" "$logs/$tag.txt") || true
    passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
    ((rc == 0 || rc == 77 || ${f:-0} > 0)) || failed=$((failed + 1))
  done
fi

echo "== the Debian package (under CI, as root: cpack, apt-get install, mrwuzzel --version)"
if [[ -n "${CI:-}" && $EUID == 0 ]]; then
  if bash tests/desktop/check-deb.sh build "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"; then
    passed=$((passed + 1))
  else failed=$((failed + 1)); fi
else echo "skipped: only under CI as root"; skipped=$((skipped + 1)); fi

echo "tests: $passed passed, $failed failed, $skipped skipped"
((failed == 0))  # the exit status: non-zero when anything failed
