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
# When platform/ is split into rooms (platform/core, platform/os/NAME, platform/backends/NAME),
# each room is a node of its own, and so is any other folder under platform/ that directly
# holds files (files directly in platform/ make the room "platform"); a room's subfolders
# belong to it. Then the rooms keep their order: the core includes no other room and no
# other folder, a system (os/NAME) or a backend (backends/NAME) includes only the core, the
# other folders include only the core of platform/; and each platform library stays in its
# rooms: SDL and X11 in backends/sdl, FreeType, fontconfig, libpng and libintl in os/posix,
# Win32 in os/win32 and backends/win32, zlib (portable, the same on every system) in the
# core. A platform/ without those rooms is one node.
#
# Exit 0 when clean, 1 on a circle or a broken rule, 2 on bad usage.
set -euo pipefail
export LC_ALL=C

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

# /dev/null keeps awk from reading stdin when there is no source at all.
awk -v folder_list="$work/folders" -v file_list="$work/files" '
BEGIN {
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
  if (has_rooms)
    for (i = 1; i <= nfiles; i++) if (file_at[i] ~ /^platform\//) add_node(room_of(file_at[i]))
  # By name, for a stable output ("" forces a string comparison of names that look like numbers).
  for (i = 2; i <= nn; i++) {
    v = node[i]
    for (j = i - 1; j >= 1 && (node[j] "") > (v ""); j--) node[j + 1] = node[j]
    node[j + 1] = v
  }
  nrooms = 0
  for (i = 1; i <= nn; i++) {
    kind[node[i]] = kind_of(node[i])
    if (kind[node[i]] != "folder") nrooms++
  }

  # Where each platform library may be included, once platform/ has rooms.
  home["sdl"] = "platform/backends/sdl"
  what_lib["sdl"] = "SDL and X11"
  home["posix"] = "platform/os/posix"
  what_lib["posix"] = "FreeType, fontconfig, libpng and libintl"
  home["win32"] = "platform/os/win32 platform/backends/win32"
  what_lib["win32"] = "Win32"
  home["zlib"] = "platform/core"
  what_lib["zlib"] = "zlib"
  # The Win32 API headers (not the C runtime ones like io.h), compared in lower case.
  n = split("windows.h windowsx.h mmsystem.h mmreg.h timeapi.h aclapi.h accctrl.h sddl.h " \
            "shellapi.h shlobj.h shlwapi.h shtypes.h knownfolders.h objbase.h commctrl.h " \
            "commdlg.h dwmapi.h uxtheme.h imm.h winbase.h winuser.h wingdi.h winnt.h winreg.h " \
            "winerror.h versionhelpers.h", names, " ")
  for (i = 1; i <= n; i++) win32_header[names[i]] = 1
  bad = 0
}

function add_node(n) { if (!(n in is_node)) { is_node[n] = 1; node[++nn] = n } }

# The room of a file under platform/: core, os/NAME and backends/NAME with all their
# subfolders, else the folder that holds the file.
function room_of(p,    d, parts) {
  d = p; sub(/\/[^\/]*$/, "", d)
  if (d ~ /^platform\/core(\/|$)/) return "platform/core"
  if (d ~ /^platform\/(os|backends)\/[^\/]+/) {
    split(d, parts, "/")
    return parts[1] "/" parts[2] "/" parts[3]
  }
  return d
}

# The node a file belongs to: its room under platform/ when there are rooms, else its folder.
function node_of(p,    t) {
  t = p; sub(/\/.*/, "", t)
  return (has_rooms && t == "platform") ? room_of(p) : t
}

function kind_of(n) {
  if (!has_rooms || n !~ /^platform(\/|$)/) return "folder"
  if (n == "platform/core") return "core"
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

# The rule an include from a room or folder of kind a into one of kind b breaks, "" for none.
function order_rule(a, b) {
  if (!has_rooms) return ""
  if (a == "core") return "core"
  if ((a == "system" || a == "backend") && b != "core") return a
  if (a == "folder" && b != "core" && b != "folder") return "folder"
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
  rule = order_rule(kind[here], kind[to])
  if (rule != "") {
    broken[rule, ++nbroken[rule]] = "  " where ": #include " q path close_q " (" here " -> " to ")"
    norder++; bad = 1
  }
}

function in_rooms(a, b) { return kind[node[a]] != "folder" && kind[node[b]] != "folder" }

# The floors, bottom first, the nodes of one floor in braces by name; each node sits one
# floor above the highest one it includes from. Only the rooms when only_rooms is set.
function floors_of(only_rooms,    a, b, fl, round, top_floor, f, group, count, line) {
  for (a = 1; a <= nn; a++) fl[a] = 0
  for (round = 1; round <= nn; round++)
    for (a = 1; a <= nn; a++) for (b = 1; b <= nn; b++)
      if (((node[a], node[b]) in edge) && fl[b] + 1 > fl[a] && !(only_rooms && !in_rooms(a, b)))
        fl[a] = fl[b] + 1
  top_floor = 0
  for (a = 1; a <= nn; a++) if (fl[a] > top_floor) top_floor = fl[a]
  line = ""
  for (f = 0; f <= top_floor; f++) {
    group = ""; count = 0
    for (a = 1; a <= nn; a++)
      if (fl[a] == f && !(only_rooms && !in_rooms(a, a)))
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
  heading["core"] = "platform/core includes no other room and no other folder"
  heading["system"] = "a system room (platform/os/*) includes only platform/core"
  heading["backend"] = "a backend (platform/backends/*) includes only platform/core"
  heading["folder"] = "only platform/core may be included from outside platform/"
  split("core system backend folder", rules, " ")
  for (r = 1; r <= 4; r++) if (nbroken[rules[r]]) {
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

  floors = rooms_line = ""
  if (!circles) {
    floors = "floors: " floors_of(0)
    if (has_rooms) rooms_line = "rooms: " floors_of(1)
  }

  if (bad) {
    if (rooms_line != "") print rooms_line > "/dev/stderr"
    if (floors != "") print floors > "/dev/stderr"
    printf "layers: FAILED: %d circle%s, %d platform include%s outside platform/",
      circles, circles == 1 ? "" : "s", nplat, nplat == 1 ? "" : "s" > "/dev/stderr"
    if (has_rooms)
      printf ", %d in the wrong room, %d include%s against the rooms%s order",
        nlib, norder, norder == 1 ? "" : "s", "\047" > "/dev/stderr"
    print "" > "/dev/stderr"
    exit 1
  }
  if (has_rooms) {
    printf "layers: %d folders, %d platform rooms, %d include edges, no circle; %s\n",
      nn - nrooms, nrooms, nedges, "every room keeps its rules"
    print rooms_line
  } else {
    printf "layers: %d folders, %d include edges, no circle; %s\n",
      nn, nedges, "only platform/ includes the platform libraries"
  }
  print floors
}
' "${sources[@]}" /dev/null
