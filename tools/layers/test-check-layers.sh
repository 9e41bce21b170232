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
      [[ $out == *"${p#!}"* ]] && problems+=("has '${p#!}'")
    else
      [[ $out == *"$p"* ]] || problems+=("lacks '$p'")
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

# platform/ in rooms. rooms_tree ROOT: a clean tree where each room includes what it may, each
# platform library sits in its rooms, a room's subfolders belong to it, a relative include
# finds its room, and the program shell/sim runs on the headless backend. Each room R has a
# header R/N.h (N: R's last part).
rooms_tree() {
  local t=$1 r
  for r in core/system core/draw core/seam core/replay core/toolkit os/posix os/win32 \
    backends/headless backends/sdl backends/win32; do
    put "$t/platform/$r/${r##*/}.h" '#pragma once'
  done
  links "$t" "platform/core/seam>platform/core/system" "platform/core/seam>platform/core/draw" \
    "platform/core/replay>platform/core/seam" "platform/core/toolkit>platform/core/seam" \
    "platform/core/toolkit>platform/core/draw" "platform/os/posix>platform/core/system" \
    "platform/os/win32>platform/core/draw" "platform/backends/headless>platform/core/seam" \
    "platform/backends/sdl>platform/core/seam" "platform/backends/win32>platform/core/seam" \
    "state>platform/core/system" "game>state" "shell>game" "shell>platform/core/toolkit" \
    "shell/sim>shell" "shell/sim>platform/backends/headless" "shell/sim>platform/core/replay"
  put "$t/help/help.h" '#pragma once'
  put "$t/platform/backends/sdl/window.cpp" '#include <SDL.h>' '#include "SDL_syswm.h"' \
    '#include <X11/Xlib.h>'
  put "$t/platform/os/posix/fonts.cpp" '#include <ft2build.h>' '#include FT_FREETYPE_H' \
    '#include <fontconfig/fontconfig.h>' '#include <png.h>' '#include <libintl.h>' \
    '#include "../../core/draw/draw.h"'
  put "$t/platform/os/win32/files.cpp" '#include <windows.h>' '#include <aclapi.h>' \
    '#include <io.h>'
  put "$t/platform/os/win32/font-licences/licence.txt" 'text'
  put "$t/platform/backends/win32/window.cpp" '#include <Windows.h>' '#include <windowsx.h>' \
    '#include <mmsystem.h>'
  put "$t/platform/core/draw/detail/bits.h" '#pragma once'
  put "$t/platform/core/draw/gdi.cpp" '#include "platform/core/draw/detail/bits.h"' '#include "detail/bits.h"'
  put "$t/platform/core/replay/packed.cpp" '#include <zlib.h>'
  put "$t/shell/sim/sim.h" '#pragma once'
  put "$t/shell/sim/json/writer.cpp" '#include "shell/sim/sim.h"'
}
backends="platform/backends/headless, platform/backends/sdl, platform/backends/win32"
systems="platform/os/posix, platform/os/win32"
t=$tmp/rooms
rooms_tree "$t"
expect "clean rooms" 0 "$t" \
  "layers: 4 folders, 1 program, 10 platform rooms, 18 include edges, no circle; every room keeps its rules" \
  "core: {platform/core/draw, platform/core/system} < platform/core/seam < {platform/core/replay, platform/core/toolkit}" \
  "rooms: {platform/core/draw, platform/core/system} < {platform/core/seam, $systems} < {$backends, platform/core/replay, platform/core/toolkit}" \
  "floors: {help, platform/core/draw, platform/core/system} < {platform/core/seam, $systems, state} < {game, $backends, platform/core/replay, platform/core/toolkit} < shell < shell/sim" \
  "!licences" "!detail" "!json"

# Each row: FILE|INCLUDED|RULE|NOTE. The line "#include INCLUDED" goes into FILE of a copy of
# the clean rooms tree (a quoted platform/ or shell/sim/ header it names is created); the
# report must show it under RULE's heading and end the line with NOTE: for the order, the two
# nodes; for a library, where it belongs (sdl, posix, win32 or zlib).
declare -A rule_heading=(
  [core]="a room of platform/core includes only the core rooms its line in core_rooms names, but:"
  [system]="a system room (platform/os/*) includes only platform/core/system and platform/core/draw, but:"
  [backend]="a backend (platform/backends/*) includes only platform/core/system, platform/core/draw and platform/core/seam, but:"
  [folder]="only platform/core may be included from outside platform/, but:"
  [program]="a program (shell/sim) includes only the folders, platform/core and the backends it runs on, but:"
  [into]="nothing includes a program (shell/sim), but:"
  [library]="each platform library belongs in its own rooms, but:"
  [outside]="only platform/ may include the platform libraries, but:"
)
declare -A library_home=(
  [sdl]="SDL and X11 only in platform/backends/sdl"
  [posix]="FreeType, fontconfig, libpng and libintl only in platform/os/posix"
  [win32]="Win32 only in platform/os/win32 and platform/backends/win32"
  [zlib]="zlib only in platform/core/replay"
)
room_rules=(
  'platform/core/draw/bad.cpp|"platform/backends/sdl/sdl.h"|core|platform/core/draw -> platform/backends/sdl'
  'platform/core/system/bad.cpp|"platform/os/posix/posix.h"|core|platform/core/system -> platform/os/posix'
  'platform/core/seam/bad.cpp|"../../backends/headless/headless.h"|core|platform/core/seam -> platform/backends/headless'
  'platform/core/toolkit/bad.cpp|"help/help.h"|core|platform/core/toolkit -> help'
  'platform/core/draw/bad.cpp|"platform/core/system/system.h"|core|platform/core/draw -> platform/core/system'
  'platform/core/system/bad.cpp|"platform/core/seam/seam.h"|core|platform/core/system -> platform/core/seam'
  'platform/core/seam/bad.cpp|"platform/core/replay/replay.h"|core|platform/core/seam -> platform/core/replay'
  'platform/core/replay/bad.cpp|"platform/core/toolkit/toolkit.h"|core|platform/core/replay -> platform/core/toolkit'
  'platform/core/toolkit/bad.cpp|"platform/core/replay/replay.h"|core|platform/core/toolkit -> platform/core/replay'
  'platform/os/posix/bad.cpp|"platform/os/win32/win32.h"|system|platform/os/posix -> platform/os/win32'
  'platform/os/win32/bad.cpp|"platform/backends/win32/win32.h"|system|platform/os/win32 -> platform/backends/win32'
  'platform/os/posix/bad.cpp|"help/help.h"|system|platform/os/posix -> help'
  'platform/os/posix/bad.cpp|"platform/util/util.h"|system|platform/os/posix -> platform/util'
  'platform/os/posix/bad.cpp|"platform/core/seam/seam.h"|system|platform/os/posix -> platform/core/seam'
  'platform/backends/sdl/bad.cpp|"platform/backends/headless/headless.h"|backend|platform/backends/sdl -> platform/backends/headless'
  'platform/backends/win32/bad.cpp|"platform/os/win32/win32.h"|backend|platform/backends/win32 -> platform/os/win32'
  'platform/backends/headless/bad.cpp|"help/help.h"|backend|platform/backends/headless -> help'
  'platform/backends/sdl/bad.cpp|"platform/core/toolkit/toolkit.h"|backend|platform/backends/sdl -> platform/core/toolkit'
  'platform/backends/headless/bad.cpp|"platform/core/replay/replay.h"|backend|platform/backends/headless -> platform/core/replay'
  'game/bad.cpp|"platform/os/posix/posix.h"|folder|game -> platform/os/posix'
  'shell/bad.cpp|"platform/backends/sdl/sdl.h"|folder|shell -> platform/backends/sdl'
  'state/bad.cpp|"platform/backends/headless/headless.h"|folder|state -> platform/backends/headless'
  'help/bad.cpp|"platform/version.h"|folder|help -> platform'
  'shell/sim/bad.cpp|"platform/backends/sdl/sdl.h"|program|shell/sim -> platform/backends/sdl'
  'shell/sim/bad.cpp|"platform/os/posix/posix.h"|program|shell/sim -> platform/os/posix'
  'shell/bad.cpp|"shell/sim/sim.h"|into|shell -> shell/sim'
  'platform/core/replay/bad.cpp|"shell/sim/sim.h"|into|platform/core/replay -> shell/sim'
  'platform/os/posix/bad.cpp|<SDL.h>|library|sdl'
  'platform/backends/win32/bad.cpp|<X11/Xlib.h>|library|sdl'
  'platform/misc/bad.cpp|<SDL.h>|library|sdl'
  'platform/core/draw/bad.cpp|<windows.h>|library|win32'
  'platform/backends/headless/bad.cpp|<MMSystem.h>|library|win32'
  'platform/os/posix/bad.cpp|<shellapi.h>|library|win32'
  'platform/core/draw/bad.cpp|<png.h>|library|posix'
  'platform/backends/sdl/bad.cpp|FT_FREETYPE_H|library|posix'
  'platform/os/win32/bad.cpp|<libintl.h>|library|posix'
  'platform/core/system/bad.cpp|<fontconfig/fontconfig.h>|library|posix'
  'platform/os/posix/bad.cpp|<zlib.h>|library|zlib'
  'platform/os/win32/bad.cpp|"zlib.h"|library|zlib'
  'platform/backends/sdl/bad.cpp|<zconf.h>|library|zlib'
  'platform/core/draw/bad.cpp|<zlib.h>|library|zlib'
  'game/bad.cpp|<libintl.h>|outside|'
  'shell/bad.cpp|<zlib.h>|outside|'
  'shell/sim/bad.cpp|<SDL.h>|outside|'
)
for i in "${!room_rules[@]}"; do
  IFS='|' read -r file included rule note <<<"${room_rules[i]}"
  [[ $rule == library ]] && note=${library_home[$note]}
  t=$tmp/room-rule$i
  cp -R "$tmp/rooms" "$t"
  if [[ $included =~ ^\"((platform|shell/sim)/.*)\"$ && ! -e $t/${BASH_REMATCH[1]} ]]; then
    put "$t/${BASH_REMATCH[1]}" '#pragma once'
  fi
  put "$t/$file" "#include $included"
  expect "$included in $file" 1 "$t" "layers: ${rule_heading[$rule]}" \
    "  $file:1: #include $included${note:+ ($note)}" "layers: FAILED" "!layers: 4 folders"
done

# The core in rooms holds nothing but them: a folder the table lacks is named with where to
# add it, and a file directly in platform/core is named too. Their includes are not judged.
t=$tmp/core-unknown
cp -R "$tmp/rooms" "$t"
links "$t" "platform/core/audio>platform/core/toolkit" "platform/core/seam>platform/core/audio"
expect "core room not in the table" 1 "$t" \
  "layers: every room of platform/core has its line in core_rooms, but:" \
  "  platform/core/audio: add it to core_rooms at the top of tools/layers/check-layers.sh" \
  "0 includes against the rooms' order, 1 core room not in core_rooms" "!detail"
t=$tmp/core-loose
cp -R "$tmp/rooms" "$t"
put "$t/platform/core/loose.cpp" '#include "platform/core/toolkit/toolkit.h"'
put "$t/platform/core/replay/replay.cpp" '#include "platform/core/loose.h"'
put "$t/platform/core/loose.h" '#pragma once'
expect "file directly in platform/core" 1 "$t" \
  "layers: platform/core holds only its rooms (platform/core/NAME/), but:" \
  "  platform/core/loose.cpp: move it into the room it belongs to" \
  "  platform/core/loose.h: move it" "0 includes against the rooms' order, 2 files directly in platform/core"

# The table of the core's rooms is an order: a room that names one above it is refused.
t=$tmp/bad-table
mkdir -p "$t/tools/layers"
sed 's/^  "draw:"$/  "draw: seam"/' "$checker" >"$t/tools/layers/check-layers.sh"
run_checker=$t/tools/layers/check-layers.sh
expect "table out of order" 2 "$t" "core_rooms: draw may include only rooms on the lines above it, not seam"
run_checker=$checker

# A broken rule without a circle still shows the order as it stands.
t=$tmp/rooms-shown
cp -R "$tmp/rooms" "$t"
put "$t/game/bad.cpp" '#include "platform/os/posix/posix.h"'
expect "rooms shown on failure" 1 "$t" "1 include against the rooms' order" "core: " "rooms: " "floors: "

# A circle between two rooms is a circle like any other; this one also breaks the core's rule.
t=$tmp/room-circle
cp -R "$tmp/rooms" "$t"
put "$t/platform/core/seam/bad.cpp" '#include "platform/backends/sdl/sdl.h"'
expect "circle between rooms" 1 "$t" \
  "circle between folders: platform/backends/sdl -> platform/core/seam -> platform/backends/sdl" \
  "platform/backends/sdl -> platform/core/seam: platform/backends/sdl/sdl.cpp:1" \
  "platform/core/seam -> platform/backends/sdl: platform/core/seam/bad.cpp:1" \
  "layers: a room of platform/core includes only" \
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
links "$t" "platform/util>platform/extra" "platform/util>platform/core/system" "platform>platform/util"
expect "other rooms" 0 "$t" "4 folders, 1 program, 13 platform rooms, 21 include edges" \
  "rooms: {platform/core/draw, platform/core/system, platform/extra} < {platform/core/seam, $systems, platform/util} < {platform, $backends, platform/core/replay, platform/core/toolkit}"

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
