#!/usr/bin/env bash
# Self-test of check-layers.sh: builds small source trees in a temporary folder and checks
# what the checker says about each. Ends with the line "N passed, M failed"; exits
# non-zero when any case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
checker=$here/check-layers.sh
run_checker=$checker
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0

# put FILE LINE...: writes the lines (with \n escapes expanded) to FILE under the fixture.
put() {
  local f=$1
  shift
  mkdir -p "$(dirname "$f")"
  printf '%b\n' "$@" >"$f"
}

# links ROOT A>B...: for each pair, folder A gets a source that includes a header of B
# on its first line. The header is created, since includes of missing files don't count.
links() {
  local root=$1 pair a b
  shift
  for pair in "$@"; do
    a=${pair%>*} b=${pair#*>}
    mkdir -p "$root/$a" "$root/$b"
    [[ -e $root/$b/$b.h ]] || echo "#pragma once" >"$root/$b/$b.h"
    echo "#include \"$b/$b.h\"" >>"$root/$a/$a.cpp"
  done
}

# expect NAME RC ROOT [TEXT | !TEXT]...: runs $run_checker on ROOT (no ROOT argument when
# ROOT is "-") and wants exit status RC, each TEXT in its output and no !TEXT in it.
expect() {
  local name=$1 want=$2 root=$3 out rc p problems=()
  shift 3
  if [[ $root == - ]]; then out=$(bash "$run_checker" 2>&1); else out=$(bash "$run_checker" "$root" 2>&1); fi
  rc=$?
  ((rc == want)) || problems+=("exit $rc, wanted $want")
  for p in "$@"; do
    if [[ $p == !* ]]; then
      grep -qF -- "${p#!}" <<<"$out" && problems+=("has '${p#!}'")
    else
      grep -qF -- "$p" <<<"$out" || problems+=("lacks '$p'")
    fi
  done
  if ((${#problems[@]} == 0)); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: %s\n' "$name" "$(IFS=';'; echo "${problems[*]}")"
    # shellcheck disable=SC2001
    sed 's/^/    | /' <<<"$out"
  fi
}

# A clean tree: the floors go by height, the folders of one floor in braces by name (help
# and platform both sit on the ground floor, game and menus on the second). Includes within a folder and of files that don't exist make no edge.
t=$tmp/clean
links "$t" "state>platform" "game>state" "game>platform" "menus>state" "shell>game" "shell>menus"
put "$t/help/help.cpp" '#include "help/help.h"' '#include "nowhere/x.h"' '#include "shell/missing.h"'
put "$t/help/help.h" '#pragma once'
expect "clean tree" 0 "$t" \
  "layers: 6 folders, 6 include edges, no circle; only platform/ includes the platform libraries" \
  "floors: {help, platform} < state < {game, menus} < shell"

# What counts as an include: a tree a -> b, plus one line in b/b2.cpp that would close the
# circle b -> a if the checker took it for an include.
counted=(
  # 0: not an include; 1: an include
  "0|// #include \"a/a.h\""
  "0|/* #include \"a/a.h\" */"
  "0|/*\nold layout:\n#include \"a/a.h\"\n*/"
  "0|auto text = R\"(\n#include \"a/a.h\"\n)\";"
  "0|#include \"a/none.h\""
  "1|  #  include \"a/a.h\""
  "1|#include \"a/a.h\" // why"
  "1|const char* s = \"/*\";\n#include \"a/a.h\""
  "1|int n = 1'000; char c = '\"';\n#include \"a/a.h\""
  "1|#include <a/a.h>"
  "1|#include \"../a/a.h\""
)
for i in "${!counted[@]}"; do
  t=$tmp/counted$i
  links "$t" "a>b"
  put "$t/a/a.h" '#pragma once'
  put "$t/b/b2.cpp" "${counted[i]#*|}"
  if [[ ${counted[i]%%|*} == 1 ]]; then
    expect "counted: ${counted[i]#*|}" 1 "$t" "a -> b -> a"
  else
    expect "not counted: ${counted[i]#*|}" 0 "$t" "no circle"
  fi
done

# Circles, each printed from its first folder by name with a file:line for every edge.
t=$tmp/pair
links "$t" "b>a" "a>b"
expect "mutual pair" 1 "$t" "circle between folders: a -> b -> a" "a -> b: a/a.cpp:1" "b -> a: b/b.cpp:1" \
  "!no circle"

t=$tmp/three
links "$t" "d>a" "a>b" "b>c" "c>a"
expect "three-folder circle" 1 "$t" "circle between folders: a -> b -> c -> a" \
  "a -> b: a/a.cpp:1" "b -> c: b/b.cpp:1" "c -> a: c/c.cpp:1" "!d ->"

t=$tmp/two-knots
links "$t" "a>b" "b>a" "c>d" "d>c" "e>a"
expect "two separate circles" 1 "$t" "a -> b -> a" "c -> d -> c" "2 circles"

# The shortest circle is shown; the rest of the knot is named.
t=$tmp/knot
links "$t" "a>b" "b>a" "b>c" "c>a"
expect "knot of three" 1 "$t" "a -> b -> a" "reach each other: a, b, c"

# Platform library headers: every kind fails outside platform/ and passes inside it.
headers=('<SDL.h>' '<SDL2/SDL.h>' '"SDL_syswm.h"' '<X11/Xlib.h>' '<ft2build.h>' 'FT_FREETYPE_H'
  '<freetype2/freetype/freetype.h>' '<fontconfig/fontconfig.h>' '<png.h>' '"png.h"'
  '<windows.h>' '<Windows.h>' '<mmsystem.h>')
for i in "${!headers[@]}"; do
  h=${headers[i]}
  t=$tmp/header$i
  links "$t" "game>platform"
  put "$t/game/g.cpp" '#include <cstdint>' "#include $h"
  expect "$h in game/" 1 "$t" "game/g.cpp:2: #include $h" "!circle between"
  put "$t/game/g.cpp" '#include <cstdint>'
  put "$t/platform/sub/p.cpp" "#include $h"
  expect "$h in platform/" 0 "$t" "no circle"
done

t=$tmp/not-platform
links "$t" "game>platform"
put "$t/game/g.cpp" '#include <string>' '#include "platform/png_image.h"' '#include <pngwriter.h>'
put "$t/platform/png_image.h" '#pragma once'
expect "look-alike headers" 0 "$t" "no circle"

# Both faults at once are both reported.
t=$tmp/both
links "$t" "a>b" "b>a"
put "$t/a/x.cpp" '#include <SDL.h>'
expect "circle and platform include" 1 "$t" "a -> b -> a" "a/x.cpp:1" "1 circle, 1 platform include"

# Only the program's folders count: tests, tools, bench, fuzz, assets, packaging, build*
# and hidden folders, and files directly in ROOT, may include anything. Without an
# argument the checker looks at the tree two levels above itself.
t=$tmp/ignored
links "$t" "game>state"
for d in tests tools bench fuzz assets packaging build build-asan .ci; do
  put "$t/$d/x.cpp" '#include <SDL.h>' '#include "game/game.cpp"' '#include "state/state.h"'
  put "$t/state/uses_$d.cpp" "#include \"$d/x.cpp\""
done
put "$t/main.cpp" '#include <SDL.h>' '#include "game/game.cpp"'
mkdir -p "$t/tools/layers"
cp "$checker" "$t/tools/layers/"
expect "other folders ignored" 0 "$t" "layers: 2 folders, 1 include edges" "floors: state < game"
run_checker=$t/tools/layers/check-layers.sh
expect "default ROOT" 0 - "layers: 2 folders" "floors: state < game"
run_checker=$checker

expect "missing ROOT" 2 "$tmp/nowhere" "no such folder"

echo "$passed passed, $failed failed"
((failed == 0))
