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

# links ROOT A>B...: for each pair, folder A gets a source A/N.cpp (N: A's last part) that
# includes B/M.h (M: B's last part), a line for each pair. The header is created, since
# includes of missing files don't count.
links() {
  local root=$1 pair a b
  shift
  for pair in "$@"; do
    a=${pair%>*} b=${pair#*>}
    mkdir -p "$root/$a" "$root/$b"
    [[ -e $root/$b/${b##*/}.h ]] || echo "#pragma once" >"$root/$b/${b##*/}.h"
    echo "#include \"$b/${b##*/}.h\"" >>"$root/$a/${a##*/}.cpp"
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
  '<libintl.h>' '<windows.h>' '<Windows.h>' '<windowsx.h>' '<mmsystem.h>' '<aclapi.h>'
  '<zlib.h>' '"zlib.h"')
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
put "$t/game/g.cpp" '#include <string>' '#include "platform/png_image.h"' '#include <pngwriter.h>' \
  '#include <io.h>'  # the C runtime, not the Win32 API
put "$t/platform/png_image.h" '#pragma once'
expect "look-alike headers" 0 "$t" "no circle"

# Both faults at once are both reported.
t=$tmp/both
links "$t" "a>b" "b>a"
put "$t/a/x.cpp" '#include <SDL.h>'
expect "circle and platform include" 1 "$t" "a -> b -> a" "a/x.cpp:1" "1 circle, 1 platform include"

# platform/ in rooms. rooms_tree ROOT: a clean tree where every room includes only the core,
# each platform library sits in its rooms, a room's subfolders belong to it, and a relative
# include finds its room. Each room R has a header R/N.h (N: R's last part).
rooms_tree() {
  local t=$1 r
  for r in core os/posix os/win32 backends/headless backends/sdl backends/win32; do
    put "$t/platform/$r/${r##*/}.h" '#pragma once'
  done
  links "$t" "platform/os/posix>platform/core" "platform/os/win32>platform/core" \
    "platform/backends/headless>platform/core" "platform/backends/sdl>platform/core" \
    "platform/backends/win32>platform/core" "state>platform/core" "game>state" "shell>game" \
    "shell>platform/core"
  put "$t/help/help.h" '#pragma once'
  put "$t/platform/backends/sdl/window.cpp" '#include <SDL.h>' '#include "SDL_syswm.h"' \
    '#include <X11/Xlib.h>'
  put "$t/platform/os/posix/fonts.cpp" '#include <ft2build.h>' '#include FT_FREETYPE_H' \
    '#include <fontconfig/fontconfig.h>' '#include <png.h>' '#include <libintl.h>' \
    '#include "../../core/core.h"'
  put "$t/platform/os/win32/files.cpp" '#include <windows.h>' '#include <aclapi.h>' \
    '#include <io.h>'
  put "$t/platform/os/win32/font-licences/licence.txt" 'text'
  put "$t/platform/backends/win32/window.cpp" '#include <Windows.h>' '#include <windowsx.h>' \
    '#include <mmsystem.h>'
  put "$t/platform/core/detail/bits.h" '#pragma once'
  put "$t/platform/core/draw/gdi.cpp" '#include "platform/core/detail/bits.h"' '#include "detail/bits.h"'
  put "$t/platform/core/packed.cpp" '#include <zlib.h>'
}
all_rooms="platform/backends/headless, platform/backends/sdl, platform/backends/win32"
all_rooms+=", platform/os/posix, platform/os/win32"
t=$tmp/rooms
rooms_tree "$t"
expect "clean rooms" 0 "$t" \
  "layers: 4 folders, 6 platform rooms, 9 include edges, no circle; every room keeps its rules" \
  "rooms: platform/core < {$all_rooms}" \
  "floors: {help, platform/core} < {$all_rooms, state} < game < shell" "!licences" "!detail"

# Each row: FILE|INCLUDED|RULE|NOTE. The line "#include INCLUDED" goes into FILE of a copy of
# the clean rooms tree (a quoted platform/ header it names is created); the report must show
# it under RULE's heading and end the line with NOTE: for the order, the two nodes; for a
# library, where it belongs (sdl, posix or win32).
declare -A rule_heading=(
  [core]="platform/core includes no other room and no other folder, but:"
  [system]="a system room (platform/os/*) includes only platform/core, but:"
  [backend]="a backend (platform/backends/*) includes only platform/core, but:"
  [folder]="only platform/core may be included from outside platform/, but:"
  [library]="each platform library belongs in its own rooms, but:"
  [outside]="only platform/ may include the platform libraries, but:"
)
declare -A library_home=(
  [sdl]="SDL and X11 only in platform/backends/sdl"
  [posix]="FreeType, fontconfig, libpng and libintl only in platform/os/posix"
  [win32]="Win32 only in platform/os/win32 and platform/backends/win32"
  [zlib]="zlib only in platform/core"
)
room_rules=(
  'platform/core/bad.cpp|"platform/backends/sdl/sdl.h"|core|platform/core -> platform/backends/sdl'
  'platform/core/bad.cpp|"platform/os/posix/posix.h"|core|platform/core -> platform/os/posix'
  'platform/core/bad.cpp|"../backends/headless/headless.h"|core|platform/core -> platform/backends/headless'
  'platform/core/bad.cpp|"help/help.h"|core|platform/core -> help'
  'platform/os/posix/bad.cpp|"platform/os/win32/win32.h"|system|platform/os/posix -> platform/os/win32'
  'platform/os/win32/bad.cpp|"platform/backends/win32/win32.h"|system|platform/os/win32 -> platform/backends/win32'
  'platform/os/posix/bad.cpp|"help/help.h"|system|platform/os/posix -> help'
  'platform/os/posix/bad.cpp|"platform/util/util.h"|system|platform/os/posix -> platform/util'
  'platform/backends/sdl/bad.cpp|"platform/backends/headless/headless.h"|backend|platform/backends/sdl -> platform/backends/headless'
  'platform/backends/win32/bad.cpp|"platform/os/win32/win32.h"|backend|platform/backends/win32 -> platform/os/win32'
  'platform/backends/headless/bad.cpp|"help/help.h"|backend|platform/backends/headless -> help'
  'game/bad.cpp|"platform/os/posix/posix.h"|folder|game -> platform/os/posix'
  'shell/bad.cpp|"platform/backends/sdl/sdl.h"|folder|shell -> platform/backends/sdl'
  'help/bad.cpp|"platform/version.h"|folder|help -> platform'
  'platform/os/posix/bad.cpp|<SDL.h>|library|sdl'
  'platform/backends/win32/bad.cpp|<X11/Xlib.h>|library|sdl'
  'platform/misc/bad.cpp|<SDL.h>|library|sdl'
  'platform/core/bad.cpp|<windows.h>|library|win32'
  'platform/backends/headless/bad.cpp|<MMSystem.h>|library|win32'
  'platform/os/posix/bad.cpp|<shellapi.h>|library|win32'
  'platform/core/bad.cpp|<png.h>|library|posix'
  'platform/backends/sdl/bad.cpp|FT_FREETYPE_H|library|posix'
  'platform/os/win32/bad.cpp|<libintl.h>|library|posix'
  'platform/core/bad.cpp|<fontconfig/fontconfig.h>|library|posix'
  'platform/os/posix/bad.cpp|<zlib.h>|library|zlib'
  'platform/os/win32/bad.cpp|"zlib.h"|library|zlib'
  'platform/backends/sdl/bad.cpp|<zconf.h>|library|zlib'
  'game/bad.cpp|<libintl.h>|outside|'
  'shell/bad.cpp|<zlib.h>|outside|'
)
for i in "${!room_rules[@]}"; do
  IFS='|' read -r file included rule note <<<"${room_rules[i]}"
  [[ $rule == library ]] && note=${library_home[$note]}
  t=$tmp/room-rule$i
  cp -R "$tmp/rooms" "$t"
  if [[ $included =~ ^\"(platform/.*)\"$ && ! -e $t/${BASH_REMATCH[1]} ]]; then
    put "$t/${BASH_REMATCH[1]}" '#pragma once'
  fi
  put "$t/$file" "#include $included"
  expect "$included in $file" 1 "$t" "layers: ${rule_heading[$rule]}" \
    "  $file:1: #include $included${note:+ ($note)}" "layers: FAILED" "!layers: 4 folders"
done

# A broken rule without a circle still shows the order as it stands.
t=$tmp/rooms-shown
cp -R "$tmp/rooms" "$t"
put "$t/game/bad.cpp" '#include "platform/os/posix/posix.h"'
expect "rooms shown on failure" 1 "$t" "1 include against the rooms' order" "rooms: " "floors: "

# A circle between two rooms is a circle like any other; this one also breaks the core's rule.
t=$tmp/room-circle
cp -R "$tmp/rooms" "$t"
put "$t/platform/core/bad.cpp" '#include "platform/backends/sdl/sdl.h"'
expect "circle between rooms" 1 "$t" \
  "circle between folders: platform/backends/sdl -> platform/core -> platform/backends/sdl" \
  "platform/backends/sdl -> platform/core: platform/backends/sdl/sdl.cpp:1" \
  "platform/core -> platform/backends/sdl: platform/core/bad.cpp:1" \
  "layers: platform/core includes no other room" \
  "1 circle, 0 platform includes outside platform/, 0 in the wrong room, 1 include against" \
  "!rooms: "

# Rooms outside the named ones keep only the no-circle rule among themselves.
t=$tmp/other-rooms
cp -R "$tmp/rooms" "$t"
links "$t" "platform/util>platform/extra" "platform/extra>platform/util"
expect "circle between other rooms" 1 "$t" \
  "circle between folders: platform/extra -> platform/util -> platform/extra" "1 circle, 0" \
  "!, but:"
t=$tmp/other-rooms-clean
cp -R "$tmp/rooms" "$t"
links "$t" "platform/util>platform/extra" "platform/util>platform/core" "platform>platform/util"
expect "other rooms" 0 "$t" "4 folders, 9 platform rooms, 12 include edges" \
  "rooms: {platform/core, platform/extra} < {$all_rooms, platform/util} < platform"

# Only the program's folders count: tests, tools, bench, fuzz, assets, packaging, docs, build*
# and hidden folders, and files directly in ROOT, may include anything. Without an
# argument the checker looks at the tree two levels above itself.
t=$tmp/ignored
links "$t" "game>state"
for d in tests tools bench fuzz assets packaging docs build build-asan .ci; do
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
