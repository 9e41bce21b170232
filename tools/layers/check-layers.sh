#!/usr/bin/env bash
# Checks that the program's folders stack up as floors: a folder may include from the
# folders below it, never from one above, so the include graph has no circle. Also checks
# that only platform/ includes the platform libraries (SDL, X11, FreeType, fontconfig,
# libpng, libintl, Win32, zlib) directly; everything else goes through platform/.
#
#   bash tools/layers/check-layers.sh [ROOT]     # ROOT: the repository top by default
#
# The program's folders are the top-level folders of ROOT, except tests, tools, bench,
# fuzz, assets, packaging, cmake, po, docs, build* and hidden ones; files directly in ROOT
# don't count.
# An include of "X/..." from a file in folder F (X another program folder) is an edge
# F -> X. Includes of files that don't exist are left out: they are the compiler's
# business, not a layering question.
#
# When platform/ is split into rooms (platform/core/NAME, platform/os/NAME,
# platform/backends/NAME), each room is a node of its own, and so is any other folder under
# platform/ that directly holds files (files directly in platform/ make the room "platform");
# a room's subfolders belong to it. Then the rooms keep their order:
#   - the core's rooms stack as the table core_rooms below says: a room includes only the
#     core rooms its line names, and a line names only rooms on the lines above it, so the
#     table is the order itself (system and draw at the bottom, the seam on them, the replays
#     and the toolkit on the seam, apart from each other). A folder of platform/core that the
#     table does not name is reported, and so is a file directly in platform/core: to add a
#     room, give it a line there.
#   - a system (os/NAME) includes only the core rooms in os_uses: its services lie under the
#     seam. A backend (backends/NAME) includes only those in backends_use: it serves the seam,
#     and the toolkit and the replays lie above it.
#   - the other folders include any room of the core, never a system, a backend or another
#     room of platform/;
#   - and each platform library stays in its rooms: SDL and X11 in backends/sdl, FreeType,
#     fontconfig, libpng and libintl in os/posix, Win32 in os/win32 and backends/win32, zlib
#     (the recordings' container, the same on every system) in core/replay.
# A platform/ without those rooms is one node.
#
# A program folder (an entry point besides the shell, listed in programs below, with all its
# subfolders) is a node of its own: it includes what the other folders may, and the backends
# it runs on; nothing includes it.
#
# Exit 0 when clean, 1 on a circle or a broken rule, 2 on bad usage or a broken table.
set -euo pipefail
export LC_ALL=C

# The rooms of platform/core, bottom first, each with the core rooms it may include.
core_rooms=(
  "system:"
  "draw:"
  "seam: system draw"
  "replay: system draw seam"
  "toolkit: system draw seam"
)
# The core rooms a system (platform/os/NAME) and a backend (platform/backends/NAME) may include.
os_uses="system draw"
backends_use="system draw seam"
# The program folders, each with the backends it runs on.
programs=(
  "shell/sim: platform/backends/headless"
)

# The tables must keep their order: a core room names only the rooms above it, and os_uses
# and backends_use name only rooms of the core.
known=" "
for line in "${core_rooms[@]}"; do
  for use in ${line#*:}; do
    [[ $known == *" $use "* ]] || {
      echo "check-layers: core_rooms: ${line%%:*} may include only rooms on the lines above it, not $use" >&2
      exit 2
    }
  done
  known+="${line%%:*} "
done
for use in $os_uses $backends_use; do
  [[ $known == *" $use "* ]] || { echo "check-layers: $use is no room of core_rooms" >&2; exit 2; }
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if (($# > 1)); then
  echo "usage: bash tools/layers/check-layers.sh [ROOT]" >&2
  exit 2
fi
root=${1:-$here/../..}
[[ -d $root ]] || { echo "check-layers: no such folder: $root" >&2; exit 2; }
cd "$root"

shopt -s nullglob
folders=()
for d in */; do
  d=${d%/}
  case $d in
    tests | tools | bench | fuzz | assets | packaging | cmake | po | docs | build*) continue ;;
  esac
  folders+=("$d")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${folders[@]}" >"$work/folders"
sources=()
if ((${#folders[@]})); then
  # Every file, not only sources: an include may name any file that exists.
  find "${folders[@]}" -type f | sort >"$work/files"
  while IFS= read -r -d '' f; do sources+=("$f"); done \
    < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
else
  : >"$work/files"
fi

# The tables go to awk as "NAME: USES;NAME: USES".
core_table="" program_table=""
for line in "${core_rooms[@]}"; do core_table+="$line;"; done
for line in "${programs[@]}"; do program_table+="$line;"; done
core_table=${core_table%;} program_table=${program_table%;}
# /dev/null keeps awk from reading stdin when there is no source at all.
awk -v folder_list="$work/folders" -v file_list="$work/files" -v core_table="$core_table" \
  -v os_uses="$os_uses" -v backends_use="$backends_use" -v program_table="$program_table" '
BEGIN {
  # The tables: core_may[A, B] when core room A may include core room B; os_may[B] and
  # backend_may[B] likewise for a system and a backend; runs_on[P, R] when program P may
  # include the backend R.
  n = split(core_table, lines, ";")
  for (i = 1; i <= n; i++) {
    name = lines[i]; sub(/:.*/, "", name); core_known[name] = 1
    uses = lines[i]; sub(/^[^:]*:/, "", uses)
    m = split(uses, names, " ")
    for (j = 1; j <= m; j++) core_may[name, names[j]] = 1
  }
  m = split(os_uses, names, " ")
  for (j = 1; j <= m; j++) { os_may[names[j]] = 1; os_list = os_list (j > 1 ? " " : "") "platform/core/" names[j] }
  m = split(backends_use, names, " ")
  for (j = 1; j <= m; j++) { backend_may[names[j]] = 1; backend_list = backend_list (j > 1 ? " " : "") "platform/core/" names[j] }
  nprograms = split(program_table, lines, ";")
  for (i = 1; i <= nprograms; i++) {
    name = lines[i]; sub(/:.*/, "", name); program_at[i] = name; is_program[name] = 1
    program_names = program_names (i > 1 ? " " : "") name
    uses = lines[i]; sub(/^[^:]*:/, "", uses)
    m = split(uses, names, " ")
    for (j = 1; j <= m; j++) runs_on[name, names[j]] = 1
  }

  nfolders_in = 0
  while ((getline line < folder_list) > 0) if (line != "") folder_in[++nfolders_in] = line
  nfiles = 0
  while ((getline line < file_list) > 0) { exists[line] = 1; file_at[++nfiles] = line }

  # platform/ has rooms as soon as one of the named rooms holds a file.
  has_rooms = 0
  for (i = 1; i <= nfiles; i++)
    if (file_at[i] ~ /^platform\/(core|os\/[^\/]+|backends\/[^\/]+)\//) { has_rooms = 1; break }
  nn = 0
  for (i = 1; i <= nfolders_in; i++)
    if (!has_rooms || folder_in[i] != "platform") add_node(folder_in[i])
  # The rooms and the programs, and the files that lie directly in platform/core.
  nloose = 0
  for (i = 1; i <= nfiles; i++) {
    add_node(node_of(file_at[i]))
    if (has_rooms && file_at[i] ~ /^platform\/core\/[^\/]*$/) loose[++nloose] = file_at[i]
  }
  # By name, for a stable output ("" forces a string comparison of names that look like numbers).
  for (i = 2; i <= nn; i++) {
    v = node[i]
    for (j = i - 1; j >= 1 && (node[j] "") > (v ""); j--) node[j + 1] = node[j]
    node[j + 1] = v
  }
  nrooms = nprogram_nodes = nunknown = 0
  for (i = 1; i <= nn; i++) {
    kind[node[i]] = kind_of(node[i])
    if (kind[node[i]] == "program") nprogram_nodes++
    else if (kind[node[i]] != "folder") nrooms++
    if (kind[node[i]] == "unknown core room") unknown[++nunknown] = node[i]
  }

  # Where each platform library may be included, once platform/ has rooms.
  home["sdl"] = "platform/backends/sdl"
  what_lib["sdl"] = "SDL and X11"
  home["posix"] = "platform/os/posix"
  what_lib["posix"] = "FreeType, fontconfig, libpng and libintl"
  home["win32"] = "platform/os/win32 platform/backends/win32"
  what_lib["win32"] = "Win32"
  home["zlib"] = "platform/core/replay"
  what_lib["zlib"] = "zlib"
  # The Win32 API headers (not the C runtime ones like io.h), compared in lower case.
  n = split("windows.h windowsx.h mmsystem.h mmreg.h timeapi.h aclapi.h accctrl.h sddl.h " \
            "shellapi.h shlobj.h shlwapi.h shtypes.h knownfolders.h objbase.h commctrl.h " \
            "commdlg.h dwmapi.h uxtheme.h imm.h winbase.h winuser.h wingdi.h winnt.h winreg.h " \
            "winerror.h versionhelpers.h", names, " ")
  for (i = 1; i <= n; i++) win32_header[names[i]] = 1
  bad = 0
}

# "a b c" as "a, b and c".
function and_list(s,    parts, n, i, out) {
  n = split(s, parts, " "); out = ""
  for (i = 1; i <= n; i++) out = out (i == 1 ? "" : i == n ? " and " : ", ") parts[i]
  return out
}

function add_node(n) { if (!(n in is_node)) { is_node[n] = 1; node[++nn] = n } }

# The room of a file under platform/: core/NAME, os/NAME and backends/NAME with all their
# subfolders, else the folder that holds the file.
function room_of(p,    d, parts) {
  d = p; sub(/\/[^\/]*$/, "", d)
  if (d ~ /^platform\/(core|os|backends)\/[^\/]+/) {
    split(d, parts, "/")
    return parts[1] "/" parts[2] "/" parts[3]
  }
  return d
}

# The node a file belongs to: its program, its room under platform/ when there are rooms,
# else its folder.
function node_of(p,    t, k) {
  for (k = 1; k <= nprograms; k++) if (index(p, program_at[k] "/") == 1) return program_at[k]
  t = p; sub(/\/.*/, "", t)
  return (has_rooms && t == "platform") ? room_of(p) : t
}

function kind_of(n) {
  if (n in is_program) return "program"
  if (!has_rooms || n !~ /^platform(\/|$)/) return "folder"
  if (n == "platform/core") return "core files"
  if (n ~ /^platform\/core\//) return (substr(n, 15) in core_known) ? "core" : "unknown core room"
  if (n ~ /^platform\/os\//) return "system"
  if (n ~ /^platform\/backends\//) return "backend"
  return "other room"
}

# Returns the line without its comments, keeping string literals (an include path is
# one). Block comments and raw strings may span lines; the state lives in in_block,
# in_raw and raw_end. Ordinary literals end at the line end at the latest, so a
# misread one cannot swallow the rest of the file.
function strip(s,    out, i, n, c, j, k, ch, word) {
  if (!in_block && !in_raw && s !~ /[\/"\047]/) return s
  out = ""; i = 1; n = length(s)
  while (i <= n) {
    if (in_block) {
      j = index(substr(s, i), "*/")
      if (j == 0) return out
      i += j + 1; in_block = 0; out = out " "; continue
    }
    if (in_raw) {
      j = index(substr(s, i), raw_end)
      if (j == 0) return out
      i += j - 1 + length(raw_end); in_raw = 0; out = out "\"\""; continue
    }
    c = substr(s, i, 1)
    if (c == "/" && substr(s, i + 1, 1) == "/") return out
    if (c == "/" && substr(s, i + 1, 1) == "*") { in_block = 1; i += 2; continue }
    if (c == "\"") {
      # The word right before the quote tells a raw string (R, u8R, uR, UR, LR).
      word = substr(s, 1, i - 1); sub(/.*[^A-Za-z0-9_]/, "", word)
      if (word ~ /^(R|u8R|uR|UR|LR)$/) {
        k = index(substr(s, i + 1), "(")
        if (k > 0) {
          raw_end = ")" substr(s, i + 1, k - 1) "\""
          in_raw = 1; i += k + 1; continue
        }
      }
    }
    # A single quote right after a letter or digit is a digit separator, not a literal.
    if (c == "\"" || (c == "\047" && (i == 1 || substr(s, i - 1, 1) !~ /[A-Za-z0-9_]/))) {
      j = i + 1
      while (j <= n) {
        ch = substr(s, j, 1)
        if (ch == "\\") { j += 2; continue }
        if (ch == c) break
        j++
      }
      out = out substr(s, i, j - i + 1); i = j + 1; continue
    }
    out = out c; i++
  }
  return out
}

# Folds "." and ".." out of a relative path; "" when it climbs out of ROOT.
function normal(p,    parts, n, i, out, depth, stack) {
  n = split(p, parts, "/"); depth = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (depth == 0) return ""; depth--; continue }
    stack[++depth] = parts[i]
  }
  out = ""
  for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
  return out
}

# Which platform library a header belongs to, "" for none.
function library_of(p) {
  if (p ~ /^SDL/ || p ~ /^X11\//) return "sdl"
  if (p == "ft2build.h" || p ~ /^freetype/ || p ~ /^fontconfig\// || p == "png.h" ||
      p == "libintl.h") return "posix"
  if (tolower(p) in win32_header) return "win32"
  if (p == "zlib.h" || p == "zconf.h") return "zlib"
  return ""
}

function check_library(where, what, lib,    homes) {
  if (top != "platform") { outside[++nplat] = "  " where ": #include " what; bad = 1; return }
  if (!has_rooms || index(" " home[lib] " ", " " here " ")) return
  homes = home[lib]; gsub(/ /, " and ", homes)
  misplaced[++nlib] = "  " where ": #include " what " (" what_lib[lib] " only in " homes ")"
  bad = 1
}

# The rule an include from node a into node b breaks, "" for none. Files of the core that
# have no room of the table are reported apart, so their includes are not judged.
function order_rule(a, b,    ka, kb, cb) {
  ka = kind[a]; kb = kind[b]
  if (kb == "program") return "into program"
  if (!has_rooms || ka ~ /^(core files|unknown core room)$/ || kb ~ /^(core files|unknown core room)$/)
    return ""
  cb = (kb == "core") ? substr(b, 15) : ""
  if (ka == "core") return ((substr(a, 15), cb) in core_may) ? "" : "core"
  if (ka == "system") return (cb in os_may) ? "" : "system"
  if (ka == "backend") return (cb in backend_may) ? "" : "backend"
  if (ka == "folder") return (kb == "core" || kb == "folder") ? "" : "folder"
  if (ka == "program") return (kb == "core" || kb == "folder" || ((a, b) in runs_on)) ? "" : "program"
  return ""
}

FNR == 1 {
  in_block = 0; in_raw = 0
  top = FILENAME; sub(/\/.*/, "", top)
  dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
  here = node_of(FILENAME)
}

{
  t = strip($0)
  if (t !~ /^[ \t]*#[ \t]*include/) next
  sub(/^[ \t]*#[ \t]*include/, "", t)
  where = FILENAME ":" FNR

  if (t ~ /^[ \t]+FT_[A-Z0-9_]*_H([ \t]|$)/) {
    sub(/^[ \t]+/, "", t); sub(/[ \t].*/, "", t); check_library(where, t, "posix")
    next
  }
  if (t !~ /^[ \t]*[<"]/) next
  sub(/^[ \t]*/, "", t)
  q = substr(t, 1, 1); close_q = (q == "<") ? ">" : "\""
  k = index(substr(t, 2), close_q)
  if (k == 0) next
  path = substr(t, 2, k - 1)

  lib = library_of(path)
  if (lib != "") check_library(where, q path close_q, lib)

  # Quoted includes look next to the including file first, like the compiler does.
  target = ""
  if (q == "\"") { cand = normal(dir "/" path); if (cand in exists) target = cand }
  if (target == "") { cand = normal(path); if (cand in exists) target = cand }
  if (target == "") next
  to = node_of(target)
  if (!(to in is_node) || to == here) next
  if (!((here, to) in edge)) { edge[here, to] = 1; example[here, to] = where; nedges++ }
  rule = order_rule(here, to)
  if (rule != "") {
    broken[rule, ++nbroken[rule]] = "  " where ": #include " q path close_q " (" here " -> " to ")"
    norder++; bad = 1
  }
}

# Whether node a is shown in the floors of the given part of the tree: "" (all of it),
# "platform/" (the rooms of the platform) or "platform/core/" (those of the core).
function in_part(a, part) { return part == "" || (has_rooms && index(node[a] "/", part) == 1) }

# The floors, bottom first, the nodes of one floor in braces by name; each node sits one
# floor above the highest one of the part it includes from.
function floors_of(part,    a, b, fl, round, top_floor, f, group, count, line) {
  for (a = 1; a <= nn; a++) fl[a] = 0
  for (round = 1; round <= nn; round++)
    for (a = 1; a <= nn; a++) for (b = 1; b <= nn; b++)
      if (((node[a], node[b]) in edge) && fl[b] + 1 > fl[a] && in_part(a, part) && in_part(b, part))
        fl[a] = fl[b] + 1
  top_floor = 0
  for (a = 1; a <= nn; a++) if (fl[a] > top_floor) top_floor = fl[a]
  line = ""
  for (f = 0; f <= top_floor; f++) {
    group = ""; count = 0
    for (a = 1; a <= nn; a++)
      if (fl[a] == f && in_part(a, part))
        group = group (count++ ? ", " : "") node[a]
    if (count == 0) continue
    line = line (line != "" ? " < " : "") (count > 1 ? "{" group "}" : group)
  }
  return line
}

END {
  if (nplat) {
    print "layers: only platform/ may include the platform libraries, but:" > "/dev/stderr"
    for (i = 1; i <= nplat; i++) print outside[i] > "/dev/stderr"
  }
  if (nlib) {
    print "layers: each platform library belongs in its own rooms, but:" > "/dev/stderr"
    for (i = 1; i <= nlib; i++) print misplaced[i] > "/dev/stderr"
  }
  if (nunknown) {
    print "layers: every room of platform/core has its line in core_rooms, but:" > "/dev/stderr"
    for (i = 1; i <= nunknown; i++)
      print "  " unknown[i] ": add it to core_rooms at the top of tools/layers/check-layers.sh," \
        " with the core rooms it may include" > "/dev/stderr"
    bad = 1
  }
  if (nloose) {
    print "layers: platform/core holds only its rooms (platform/core/NAME/), but:" > "/dev/stderr"
    for (i = 1; i <= nloose; i++)
      print "  " loose[i] ": move it into the room it belongs to" > "/dev/stderr"
    bad = 1
  }
  heading["core"] = "a room of platform/core includes only the core rooms its line in core_rooms names"
  heading["system"] = "a system room (platform/os/*) includes only " and_list(os_list)
  heading["backend"] = "a backend (platform/backends/*) includes only " and_list(backend_list)
  heading["folder"] = "only platform/core may be included from outside platform/"
  heading["program"] = "a program (" and_list(program_names) ") includes only the folders," \
    " platform/core and the backends it runs on"
  heading["into program"] = "nothing includes a program (" and_list(program_names) ")"
  nrules = split("core,system,backend,folder,program,into program", rules, ",")
  for (r = 1; r <= nrules; r++) if (nbroken[rules[r]]) {
    print "layers: " heading[rules[r]] ", but:" > "/dev/stderr"
    for (i = 1; i <= nbroken[rules[r]]; i++) print broken[rules[r], i] > "/dev/stderr"
  }

  # Which node reaches which (few nodes, so plain Floyd-Warshall is plenty).
  for (a = 1; a <= nn; a++) for (b = 1; b <= nn; b++)
    reach[a, b] = ((node[a], node[b]) in edge)
  for (m = 1; m <= nn; m++) for (a = 1; a <= nn; a++) if (reach[a, m])
    for (b = 1; b <= nn; b++) if (reach[m, b]) reach[a, b] = 1

  # One circle per knot of nodes that all reach each other, found breadth first from
  # the first node of the knot by name: the shortest circle, and a stable output.
  circles = 0
  for (s = 1; s <= nn; s++) {
    if (!reach[s, s] || (s in knotted)) continue
    members = ""; nmem = 0
    for (b = 1; b <= nn; b++) if (reach[s, b] && reach[b, s]) {
      knotted[b] = 1; members = members (nmem++ ? ", " : "") node[b]
    }
    split("", parent); split("", seen); head = 1; tail = 0
    queue[++tail] = s; seen[s] = 1; last = 0
    while (head <= tail && !last) {
      u = queue[head++]
      for (v = 1; v <= nn; v++) {
        if (!((node[u], node[v]) in edge) || !(reach[v, s] && reach[s, v])) continue
        if (v == s) { last = u; break }
        if (!(v in seen)) { seen[v] = 1; parent[v] = u; queue[++tail] = v }
      }
    }
    n = 0
    for (u = last; u != s; u = parent[u]) path_rev[++n] = u
    path_rev[++n] = s
    line = ""
    for (i = n; i >= 1; i--) { cyc[n - i + 1] = path_rev[i]; line = line node[path_rev[i]] " -> " }
    cyc[n + 1] = s
    circles++
    print "layers: circle between folders: " line node[s] > "/dev/stderr"
    for (i = 1; i <= n; i++) {
      a = node[cyc[i]]; b = node[cyc[i + 1]]
      print "  " a " -> " b ": " example[a, b] > "/dev/stderr"
    }
    if (nmem > n) print "  (all of these reach each other: " members ")" > "/dev/stderr"
    bad = 1
  }

  floors = rooms_line = core_line = ""
  if (!circles) {
    floors = "floors: " floors_of("")
    if (has_rooms) rooms_line = "rooms: " floors_of("platform/")
    if (has_rooms) core_line = floors_of("platform/core/")
    if (core_line != "") core_line = "core: " core_line
  }

  if (bad) {
    if (core_line != "") print core_line > "/dev/stderr"
    if (rooms_line != "") print rooms_line > "/dev/stderr"
    if (floors != "") print floors > "/dev/stderr"
    printf "layers: FAILED: %d circle%s, %d platform include%s outside platform/",
      circles, circles == 1 ? "" : "s", nplat, nplat == 1 ? "" : "s" > "/dev/stderr"
    if (has_rooms)
      printf ", %d in the wrong room, %d include%s against the rooms%s order",
        nlib, norder, norder == 1 ? "" : "s", "\047" > "/dev/stderr"
    if (nunknown)
      printf ", %d core room%s not in core_rooms", nunknown, nunknown == 1 ? "" : "s" > "/dev/stderr"
    if (nloose)
      printf ", %d file%s directly in platform/core", nloose, nloose == 1 ? "" : "s" > "/dev/stderr"
    print "" > "/dev/stderr"
    exit 1
  }
  programs_part = nprogram_nodes ? sprintf("%d program%s, ", nprogram_nodes, nprogram_nodes == 1 ? "" : "s") : ""
  if (has_rooms) {
    printf "layers: %d folders, %s%d platform rooms, %d include edges, no circle; %s\n",
      nn - nrooms - nprogram_nodes, programs_part, nrooms, nedges, "every room keeps its rules"
    if (core_line != "") print core_line
    print rooms_line
  } else {
    printf "layers: %d folders, %s%d include edges, no circle; %s\n",
      nn - nprogram_nodes, programs_part, nedges, "only platform/ includes the platform libraries"
  }
  print floors
}
' "${sources[@]}" /dev/null
