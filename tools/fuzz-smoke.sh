#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*.cpp, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one briefly from its seed corpus: a smoke test
# for CI. Exits non-zero when a target crashes, leaks, hangs or breaks one of its checks;
# what it found is kept in <build>/fuzz-artifacts/<target>/.
#
#   tools/fuzz-smoke.sh                 # 60 s per target
#   FUZZ_SECONDS=600 tools/fuzz-smoke.sh   # longer; FUZZ_BUILD, FUZZ_JOBS: folder, build jobs
#   FUZZ_TARGETS="fuzz_replay_stream" tools/fuzz-smoke.sh   # only the targets named
#
# The game library is compiled with coverage feedback only where the fuzzed inputs are
# parsed (fuzz/coverage_allowlist.txt); the drawing code would only slow the fuzzer down.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}

targets=()
if [[ -n ${FUZZ_TARGETS:-} ]]; then
  for t in $FUZZ_TARGETS; do
    [[ -f fuzz/$t.cpp ]] || { echo "fuzz-smoke: no fuzz target $t (fuzz/$t.cpp)" >&2; exit 2; }
    targets+=("$t")
  done
else
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
((${#targets[@]})) || { echo "fuzz-smoke: no fuzz targets" >&2; exit 1; }

echo "== fuzz-smoke: build (${targets[*]})"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMRWUZZEL_FUZZ=ON -DMRWUZZEL_TESTS=OFF -DMRWUZZEL_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsanitize-coverage-allowlist=$root/fuzz/coverage_allowlist.txt" \
  >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=0
for t in "${targets[@]}"; do
  work=$(mktemp -d "/tmp/mrwuzzel-fuzz-smoke-$t-XXXXXX")
  artifacts="$build/fuzz-artifacts/$t"
  mkdir -p "$artifacts"
  # A copy of the seeds: what the run adds to its corpus stays out of the repository.
  if [[ -d fuzz/corpus/$t ]]; then cp fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true; fi
  echo "== fuzz-smoke: $t for ${seconds} s"
  rc=0
  timeout --kill-after=10 $((seconds + 120)) "$build/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" \
    >"$artifacts/log.txt" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$artifacts/log.txt" | tail -1)
  if ((rc != 0)); then
    echo "fuzz-smoke: $t FAILED (exit $rc) after ${runs:-?} executions; log and inputs in $artifacts" >&2
    grep -E 'ERROR|SUMMARY|fuzz_[a-z_]+:|runtime error' "$artifacts/log.txt" | head -20 >&2 || true
    failed=1
  else
    echo "fuzz-smoke: $t ok, ${runs:-?} executions"
  fi
  rm -rf "$work"
done
exit $failed
