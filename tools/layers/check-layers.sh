#!/usr/bin/env bash
# Checks that the program's folders stack up as floors: a folder may include from the
# folders below it, never from one above, so the folder include graph has no circle. Also
# checks that only platform/ includes the platform libraries (SDL, X11, FreeType,
# fontconfig, libpng, Win32) directly; everything else goes through platform/.
#
#   bash tools/layers/check-layers.sh [ROOT]     # ROOT: the repository top by default
#
# The program's folders are the top-level folders of ROOT, except tests, tools, bench,
# fuzz, assets, packaging, cmake, po, build* and hidden ones; files directly in ROOT don't count.
# An include of "X/..." from a file in folder F (X another program folder) is an edge
# F -> X. Includes of files that don't exist are left out: they are the compiler's
# business, not a layering question. Exit 0 when clean, 1 on a circle or a platform
# include outside platform/, 2 on bad usage.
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
    tests | tools | bench | fuzz | assets | packaging | cmake | po | build*) continue ;;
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
  nf = 0
  while ((getline line < folder_list) > 0) if (line != "") { folder[++nf] = line; is_folder[line] = 1 }
  while ((getline line < file_list) > 0) exists[line] = 1
  bad = 0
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

function platform_header(p,    l) {
  l = tolower(p)
  return p ~ /^SDL/ || p ~ /^X11\// || p == "ft2build.h" || p ~ /^freetype/ ||
         p ~ /^fontconfig\// || p == "png.h" || l == "windows.h" || l == "mmsystem.h"
}

FNR == 1 {
  in_block = 0; in_raw = 0
  top = FILENAME; sub(/\/.*/, "", top)
  dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
}

{
  t = strip($0)
  if (t !~ /^[ \t]*#[ \t]*include/) next
  sub(/^[ \t]*#[ \t]*include/, "", t)
  where = FILENAME ":" FNR

  if (t ~ /^[ \t]+FT_[A-Z0-9_]*_H([ \t]|$)/) {
    if (top != "platform") { sub(/^[ \t]+/, "", t); sub(/[ \t].*/, "", t); report_platform(where, t) }
    next
  }
  if (t !~ /^[ \t]*[<"]/) next
  sub(/^[ \t]*/, "", t)
  q = substr(t, 1, 1); close_q = (q == "<") ? ">" : "\""
  k = index(substr(t, 2), close_q)
  if (k == 0) next
  path = substr(t, 2, k - 1)

  if (platform_header(path) && top != "platform") report_platform(where, q path close_q)

  # Quoted includes look next to the including file first, like the compiler does.
  target = ""
  if (q == "\"") { cand = normal(dir "/" path); if (cand in exists) target = cand }
  if (target == "") { cand = normal(path); if (cand in exists) target = cand }
  if (target == "") next
  to = target; sub(/\/.*/, "", to)
  if (!(to in is_folder) || to == top) next
  if (!((top, to) in edge)) { edge[top, to] = 1; example[top, to] = where; nedges++ }
}

function report_platform(where, what) {
  if (nplat++ == 0) print "layers: only platform/ may include the platform libraries, but:" > "/dev/stderr"
  print "  " where ": #include " what > "/dev/stderr"
  bad = 1
}

END {
  # Which folder reaches which (few folders, so plain Floyd-Warshall is plenty).
  for (a = 1; a <= nf; a++) for (b = 1; b <= nf; b++)
    reach[a, b] = ((folder[a], folder[b]) in edge)
  for (m = 1; m <= nf; m++) for (a = 1; a <= nf; a++) if (reach[a, m])
    for (b = 1; b <= nf; b++) if (reach[m, b]) reach[a, b] = 1

  # One circle per knot of folders that all reach each other, found breadth first from
  # the first folder of the knot by name: the shortest circle, and a stable output.
  circles = 0
  for (s = 1; s <= nf; s++) {
    if (!reach[s, s] || (s in knotted)) continue
    members = ""; nmem = 0
    for (b = 1; b <= nf; b++) if (reach[s, b] && reach[b, s]) {
      knotted[b] = 1; members = members (nmem++ ? ", " : "") folder[b]
    }
    split("", parent); split("", seen); head = 1; tail = 0
    queue[++tail] = s; seen[s] = 1; last = 0
    while (head <= tail && !last) {
      u = queue[head++]
      for (v = 1; v <= nf; v++) {
        if (!((folder[u], folder[v]) in edge) || !(reach[v, s] && reach[s, v])) continue
        if (v == s) { last = u; break }
        if (!(v in seen)) { seen[v] = 1; parent[v] = u; queue[++tail] = v }
      }
    }
    n = 0
    for (u = last; u != s; u = parent[u]) path_rev[++n] = u
    path_rev[++n] = s
    line = ""
    for (i = n; i >= 1; i--) { cyc[n - i + 1] = path_rev[i]; line = line folder[path_rev[i]] " -> " }
    cyc[n + 1] = s
    circles++
    print "layers: circle between folders: " line folder[s] > "/dev/stderr"
    for (i = 1; i <= n; i++) {
      a = folder[cyc[i]]; b = folder[cyc[i + 1]]
      print "  " a " -> " b ": " example[a, b] > "/dev/stderr"
    }
    if (nmem > n) print "  (all of these reach each other: " members ")" > "/dev/stderr"
    bad = 1
  }

  if (!circles) {
    # Each folder sits one floor above the highest folder it includes from; the floors
    # line lists the floors bottom first, the folders of one floor in braces by name.
    top_floor = 0
    for (a = 1; a <= nf; a++) fl[a] = 0
    for (round = 1; round <= nf; round++)
      for (a = 1; a <= nf; a++) for (b = 1; b <= nf; b++)
        if (((folder[a], folder[b]) in edge) && fl[b] + 1 > fl[a]) fl[a] = fl[b] + 1
    for (a = 1; a <= nf; a++) if (fl[a] > top_floor) top_floor = fl[a]
    line = ""
    for (f = 0; f <= top_floor; f++) {
      group = ""; count = 0
      for (a = 1; a <= nf; a++) if (fl[a] == f) group = group (count++ ? ", " : "") folder[a]
      if (count == 0) continue
      line = line (line != "" ? " < " : "") (count > 1 ? "{" group "}" : group)
    }
    floors = "floors: " line
  }

  if (bad) {
    if (floors != "") print floors > "/dev/stderr"
    printf "layers: FAILED: %d circle%s, %d platform include%s outside platform/\n",
      circles, circles == 1 ? "" : "s", nplat, nplat == 1 ? "" : "s" > "/dev/stderr"
    exit 1
  }
  printf "layers: %d folders, %d include edges, no circle; only platform/ includes the platform libraries\n",
    nf, nedges
  print floors
}
' "${sources[@]}" /dev/null
