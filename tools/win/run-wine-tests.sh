#!/usr/bin/env bash
# Cross-builds mr. Wuzzel for Windows (build-win/, cmake/mingw-w64-x86_64.cmake) and runs
# under Wine, in a fresh Wine prefix: the game's unit, scenario and soak tests and the
# tests of the Windows implementations (each GoogleTest case counts), recordings of one
# system's scenario runner replayed by the other's (tests/win/replay_across.sh, one
# count), then the end-to-end tests of the real mrwuzzel.exe in the X server of DISPLAY
# (each script counts): the scripts of tests/e2e/ named below, run with E2E_WINE_EXE,
# which compare with the Linux build's scenario runner, built in build/ if it is not there.
# WINE_TESTS_ONLY=e2e builds mrwuzzel.exe and runs the end-to-end tests alone. Closing
# line: "wine-tests: P passed, F failed, S skipped"; the exit status is non-zero when
# anything failed.
set -euo pipefail
cd "$(dirname "$0")/../.."
: "${DISPLAY:?run-wine-tests: needs an X server in DISPLAY (an Xvfb started with -noreset)}"
only=${WINE_TESTS_ONLY:-}
[[ -z $only || $only == e2e ]] || { echo "run-wine-tests: WINE_TESTS_ONLY is e2e or empty, not '$only'" >&2; exit 2; }
jobs=${JOBS:-$(nproc)}
passed=0 failed=0 skipped=0
logs=$(mktemp -d)
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/mrwuzzel-wine-XXXXXX)
# No prompts for the .NET and HTML runtimes, no debug chatter, no message boxes that
# nobody would close, and a shorter soak than on Linux.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" MRWUZZEL_NO_MESSAGE_BOX=1
export MRWUZZEL_SOAK_STEPS=${MRWUZZEL_SOAK_STEPS:-40000}
# The end-to-end scripts that run under Wine (tests/e2e/test_NAME.sh).
E2E_UNDER_WINE=(new_game quit startup_close boss_key_at_rest boss_key_managed fullscreen game_over minimise
  window_moved wheel_and_pause_key
  replay_window)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$logs"
}
trap cleanup EXIT

echo "== Windows: cross build"
cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(mrwuzzel win_tests)
[[ $only == e2e ]] && targets=(mrwuzzel)
cmake --build build-win -j"$jobs" --target "${targets[@]}"
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target mrwuzzel-sim

self_contained_program() {
  echo "== Windows: one self-contained program"
  # Under 16 MB, and importing only Windows' own DLLs: no C++ runtime or thread library
  # beside it.
  exe=build-win/mrwuzzel.exe
  size=$(stat -c %s "$exe")
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')
  echo "mrwuzzel.exe: $size bytes, imports $dlls"
  foreign=$(tr ' ' '\n' <<<"$dlls" | grep -viE '^(kernel32|user32|gdi32|winmm|msvcrt|advapi32|shell32|ole32)\.dll$' | grep . || true)
  if ((size < 16 * 1024 * 1024)) && [[ -z $foreign ]]; then
    passed=$((passed + 1))
  else
    echo "mrwuzzel.exe: too large or importing ${foreign:-nothing foreign}" >&2
    failed=$((failed + 1))
  fi
}

unit_tests() {
  echo "== Windows: unit, scenario and soak tests under Wine"
  for exe in build-win/test_*.exe; do
    name=$(basename "$exe" .exe)
    rc=0
    (cd build-win && timeout 1200 wine "./$name.exe" --gtest_color=no) >"$logs/$name.txt" 2>&1 || rc=$?
    p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$logs/$name.txt" | tail -1)
    f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$logs/$name.txt" | tail -1)
    s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$logs/$name.txt" | tail -1)
    p=${p:-0} f=${f:-0} s=${s:-0}
    # A run that ended without its summary, or failed with none failed: counted once.
    if ! grep -q '^\[==========\] .* ran\.' "$logs/$name.txt" || ((rc != 0 && f == 0)); then
      f=$((f + 1))
    fi
    if ((f > 0)); then
      cat "$logs/$name.txt"
    fi
    echo "$name: $p passed, $f failed, $s skipped"
    passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  done
}

# Recordings made by one system's scenario runner replayed by the other's.
replays_across_systems() {
  echo "== Linux <-> Windows: recordings replayed across the systems"
  if bash tests/win/replay_across.sh build build-win; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}

# The Linux build's end-to-end scripts with mrwuzzel.exe under Wine as the program under
# test. A script that does not apply to Windows ends with 77 and counts as skipped.
end_to_end_tests() {
  echo "== Windows: the real program under Wine"
  local name rc start
  start=$(date +%s)
  for name in "${E2E_UNDER_WINE[@]}"; do
    rc=0
    E2E_WINE_EXE=$PWD/build-win/mrwuzzel.exe timeout 600 bash "tests/e2e/test_$name.sh" "$PWD/build" || rc=$?
    case $rc in
      0) passed=$((passed + 1)) ;;
      77) skipped=$((skipped + 1)) ;;
      *) failed=$((failed + 1)) ;;
    esac
  done
  echo "the end-to-end tests took $(($(date +%s) - start)) s"
}

[[ $only == e2e ]] || self_contained_program

echo "== Windows: a fresh Wine prefix"
start=$(date +%s)
wineboot -i >/dev/null 2>&1
echo "wineboot took $(($(date +%s) - start)) s"

[[ $only == e2e ]] || unit_tests
[[ $only == e2e ]] || replays_across_systems
end_to_end_tests

echo "wine-tests: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
