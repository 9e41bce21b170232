#!/usr/bin/env bash
# The browser build's scenario runner (mrwuzzel-sim.js under node) against the native one:
#   bash tests/web/sim_crosscheck.sh BUILD_WEB_DIR NATIVE_BUILD_DIR
# BUILD_WEB_DIR holds mrwuzzel-sim.js; NATIVE_BUILD_DIR is a Linux build with mrwuzzel-sim
# and test_sim; node, emcc and cc must be there. One line a check ("ok ..." or
# "FAIL ..."), then "web-sim: P passed, F failed, 0 skipped"; exit 0 when all passed, 1
# when one failed, 2 on bad usage.
#   - the browser build's zlib deflates the game's files to the native zlib's bytes;
#   - every kept recording (tests/sim/recordings/, made on Linux and under Wine) replays in
#     the node runner with "matches";
#   - the scenario suite (test_sim) passes with the node runner in the native one's place;
#   - what the suite's runs wrote (tools/sim/keep-scenarios.sh keeps the same) is the same
#     from both runners: every state dump, HIGHSCORE.DAT, stdout, exit code, and stderr
#     (with the runs' temporary folders, and the system's name the recordings carry and
#     the length it gives them, set aside);
#   - every recording either runner made replays on the other as on its own maker, with
#     "matches" where it matched there. The recordings' bytes differ only by the system's
#     name in their header, so they are compared by replaying.
# The screenshots are not compared: under node there is no font engine, so no text is
# drawn, and the browser build writes its PNGs without libpng (other bytes, same format).
set -uo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: sim_crosscheck.sh BUILD_WEB_DIR NATIVE_BUILD_DIR" >&2
  exit 2
fi
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
web=$(cd "$1" 2>/dev/null && pwd) || { echo "sim_crosscheck: no folder $1" >&2; exit 2; }
native=$(cd "$2" 2>/dev/null && pwd) || { echo "sim_crosscheck: no folder $2" >&2; exit 2; }
for f in "$web/mrwuzzel-sim.js" "$native/mrwuzzel-sim" "$native/test_sim"; do
  [[ -f $f ]] || { echo "sim_crosscheck: $f is missing: build it first" >&2; exit 2; }
done
command -v node >/dev/null || { echo "sim_crosscheck: node is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0 passed=0 failed=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; status=1; failed=$((failed + 1)); }

# The node runner as a program of its own, for the suite to start in the native one's place.
printf '#!/bin/sh\nexec node "%s" "$@"\n' "$web/mrwuzzel-sim.js" >"$work/web-sim"
chmod +x "$work/web-sim"
web_sim=$work/web-sim
native_sim=$native/mrwuzzel-sim

# What differs by the maker alone: the system's name in a recording's header, and with it
# the file's length by the names' difference.
neutral() {
  sed -E -e 's#/tmp/mrwuzzel-sim-[0-9]+-[0-9]+#RUN#g' -e 's/ on (posix|web|win32), this is / on SYSTEM, this is /' \
         -e 's/ after [0-9]+ bytes/ after N bytes/'
}
# A replay's answer: its stdout, its stderr (node and the native runner interleave the two
# differently) and its exit code, with the recording's path made neutral.
replay() {  # RUNNER FILE
  local code
  "$1" --replay "$2" >"$work/out" 2>"$work/err"
  code=$?
  { cat "$work/out"; echo "--"; cat "$work/err"; echo "exit $code"; } | sed -e "s#$2#REC#g" | neutral
}

# --- zlib's bytes ----------------------------------------------------------------------------
# The recordings are deflated: the zlib built for the browser (tools/web/build-zlib.sh)
# must give the native one's bytes, at every level, for the files the game writes and reads.
zlib_check() {
  cat >"$work/deflate.c" <<'PROBE'
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>
/* deflate IN at every level into OUT, one after the other */
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  FILE* out = fopen(argv[2], "wb");
  if (!in || !out) return 2;
  unsigned char* data = malloc(1 << 24);
  size_t n = fread(data, 1, 1 << 24, in);
  uLongf cap = compressBound(n);
  unsigned char* z = malloc(cap);
  for (int level = 0; level <= 9; ++level) {
    uLongf m = cap;
    if (compress2(z, &m, data, n, level) != Z_OK || fwrite(z, 1, m, out) != m) return 1;
  }
  return fclose(out) == 0 ? 0 : 1;
}
PROBE
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} emcc -O2 "$work/deflate.c" -I"$web/zlib/include" \
    "$web/zlib/lib/libz.a" -sNODERAWFS=1 -sSINGLE_FILE=1 -sENVIRONMENT=node \
    -sALLOW_MEMORY_GROWTH=1 -o "$work/deflate.js" 2>"$work/emcc.log" &&
    cc -O2 "$work/deflate.c" -lz -o "$work/deflate" 2>>"$work/emcc.log" || {
    fail "zlib: the probe does not build: $(head -n 1 "$work/emcc.log")"
    return
  }
  local f n=0 bad=()
  for f in "$src"/tests/sim/recordings/*.wuzrec "$src"/assets/*.png "$src"/assets/sounds/*.wav \
           "$src"/assets/help.txt; do
    [[ -f $f ]] || continue
    n=$((n + 1))
    node "$work/deflate.js" "$f" "$work/z.web" && "$work/deflate" "$f" "$work/z.native" &&
      cmp -s "$work/z.web" "$work/z.native" || bad+=("${f#"$src"/}")
  done
  if ((${#bad[@]} == 0 && n > 0)); then
    ok "zlib deflates $n of the game's files to the native bytes at every level"
  else
    fail "zlib deflates other bytes than the native one: ${bad[*]}"
  fi
}
if [[ -f $web/zlib/lib/libz.a ]] && command -v emcc >/dev/null && command -v cc >/dev/null; then
  zlib_check
else
  fail "zlib: no $web/zlib/lib/libz.a, emcc or cc to check it with"
fi

# --- The kept recordings ------------------------------------------------------------------
shopt -s nullglob
kept=("$src"/tests/sim/recordings/*.wuzrec)
((${#kept[@]})) || fail "no kept recordings in tests/sim/recordings"
for rec in "${kept[@]}"; do
  name=${rec##*/}
  out=$("$web_sim" --replay "$rec" 2>&1)
  code=$?
  if [[ $code -eq 0 && $out == *matches* ]]; then
    ok "kept recording $name replays with matches"
  else
    fail "kept recording $name: exit $code: $(tail -n 1 <<<"$out")"
  fi
done

# --- The scenario suite, run by each runner -------------------------------------------------
# Named as the runner in both runs, so both leave out what only the native build has (its
# German messages) and make the same runs.
(cd "$native" && MRWUZZEL_SIM_RUNNER=$native_sim MRWUZZEL_SIM_KEEP=$work/native \
  ./test_sim --gtest_brief=1 >"$work/native.log" 2>&1)
native_code=$?
(cd "$native" && MRWUZZEL_SIM_RUNNER=$web_sim MRWUZZEL_SIM_KEEP=$work/web \
  ./test_sim --gtest_brief=1 >"$work/web.log" 2>&1)
web_code=$?
if [[ $web_code -eq 0 ]]; then
  ok "the scenario suite passes with the node runner"
else
  fail "the scenario suite fails with the node runner:"
  grep -E '^\[  FAILED  \] [A-Za-z]' "$work/web.log" | sort -u | sed 's/^/     /'
fi
[[ $native_code -eq 0 ]] || echo "note the scenario suite fails with the native runner too (exit $native_code)"

# --- What the runs wrote ------------------------------------------------------------------
if [[ ! -d $work/native || ! -d $work/web ]]; then
  fail "the suite kept no runs"
else
  (cd "$work/native" && find . -type f | sort) >"$work/native.files"
  (cd "$work/web" && find . -type f | sort) >"$work/web.files"
  if cmp -s "$work/native.files" "$work/web.files"; then
    ok "both runners wrote the same files ($(wc -l <"$work/native.files") in $(ls "$work/native" | wc -l) tests)"
  else
    fail "the runners wrote other files:"
    diff "$work/native.files" "$work/web.files" | grep '^[<>]' | head -n 20 | sed 's/^/     /'
  fi
  same=0 differ=()
  while IFS= read -r f; do
    [[ -f $work/web/$f ]] || continue
    case $f in
      *.png | *.wuzrec) continue ;;
      */stderr.txt) cmp -s <(neutral <"$work/native/$f") <(neutral <"$work/web/$f") ;;
      *) cmp -s "$work/native/$f" "$work/web/$f" ;;
    esac && same=$((same + 1)) || differ+=("$f")
  done <"$work/native.files"
  if ((${#differ[@]} == 0)); then
    ok "every dump, HIGHSCORE.DAT, stdout, stderr and exit code is the same ($same files)"
  else
    fail "${#differ[@]} files differ (of $((same + ${#differ[@]}))):"
    printf '     %s\n' "${differ[@]:0:20}"
  fi

  # Each recording on the other runner, answered as on its maker.
  n=0 bad=()
  while IFS= read -r f; do
    [[ $f == *.wuzrec && -f $work/web/$f ]] || continue
    n=$((n + 1))
    from_native=$work/native/$f from_web=$work/web/$f
    mine=$(replay "$native_sim" "$from_native")
    [[ $(replay "$web_sim" "$from_native") == "$mine" ]] || bad+=("node runner on native $f")
    theirs=$(replay "$web_sim" "$from_web")
    [[ $(replay "$native_sim" "$from_web") == "$theirs" ]] || bad+=("native runner on node's $f")
    [[ $mine == "$theirs" ]] || bad+=("native's and node's $f answer differently")
  done <"$work/native.files"
  matched=$(cd "$work/web" && for f in $(grep '\.wuzrec$' "$work/web.files"); do
              "$native_sim" --replay "$f" 2>&1; done | grep -c matches)
  if ((${#bad[@]} == 0 && n > 0)); then
    ok "the suite's $n recordings replay on the other runner as on their maker ($matched of node's with matches natively)"
  else
    fail "recordings replay differently on the other runner (${#bad[@]} of $n):"
    printf '     %s\n' "${bad[@]:0:20}"
  fi
fi
# The test command (tools/run-tests.sh) adds this line up with the others.
echo "web-sim: $passed passed, $failed failed, 0 skipped"
exit $status
