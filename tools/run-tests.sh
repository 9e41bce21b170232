#!/usr/bin/env bash
# Builds mr. Wuzzel and runs the whole test suite: unit and scenario tests, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the end-to-end tests of the real
# program under X (an Xvfb of our own when no display is set, or always under CI).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cleanup() { [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" || -n "${CI:-}" ]]; then
  for n in $(seq 90 140); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break; done
  Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "run-tests: Xvfb did not start" >&2; exit 1; }
fi
export SDL_AUDIODRIVER=dummy MRWUZZEL_NO_MESSAGE_BOX=1

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
summary=$(mktemp)
(cd build && ctest -j"$jobs" --output-on-failure --timeout 600) | tee -a "$summary"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMRWUZZEL_SANITIZE=ON -DMRWUZZEL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j"$jobs" --output-on-failure --timeout 900 -LE e2e) | tee -a "$summary"

echo "== fuzz smoke (libFuzzer, 60 s per target)"
bash tools/fuzz-smoke.sh

# One closing line for both ctest runs (the fuzz smoke fails the script on its own).
total=$(awk -F'out of ' '/tests failed out of/ { n += $2 } END { print n + 0 }' "$summary")
skipped=$(grep -c '(Skipped)$' "$summary" || true)
echo "tests: $((total - skipped)) passed, 0 failed, $skipped skipped"
