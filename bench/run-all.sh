#!/usr/bin/env bash
# Runs every benchmark program of a build, five repetitions each, and prints the
# medians (with means and spread) of every benchmark and counter.
#   bash bench/run-all.sh [BUILD_DIR] [extra Google Benchmark flags]
set -euo pipefail
BUILD=${1:-build}
shift || true
for b in "$BUILD"/bench_*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
