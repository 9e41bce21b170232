#!/usr/bin/env bash
# cmake --install into a fresh folder: every file in its place (the program in games/, as
# Debian keeps games), the icons at their sizes, the metadata and the menu entry accepted
# by their validators, the manual page clean and compressed, the changelog compressed and
# at the project's version, the licence note machine-readable and MIT.
#   check-install.sh BUILD VERSION
set -euo pipefail
build=$1 version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$root/usr" >/dev/null
share=$root/usr/share
metainfo=$share/metainfo/org.example.mrwuzzel.metainfo.xml
desktop=$share/applications/mrwuzzel.desktop
man=$share/man/man6/mrwuzzel.6.gz
for f in "$root/usr/games/mrwuzzel" "$desktop" "$metainfo" "$man" "$share/doc/mrwuzzel/changelog.gz" \
  "$share/doc/mrwuzzel/copyright" "$share/icons/hicolor/scalable/apps/mrwuzzel.svg"; do
  [[ -s $f ]] || fail "not installed: ${f#"$root"}"
done
[[ -x $root/usr/games/mrwuzzel ]] || fail "the program is not executable"
[[ ! -e $root/usr/bin ]] || fail "something was installed into usr/bin: $(ls "$root/usr/bin")"

# Each PNG icon is the size its folder says (the IHDR's width and height), with alpha.
for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x$size/apps/mrwuzzel.png
  [[ -s $icon ]] || fail "no ${size}x$size icon"
  read -r w h type < <(od -An -tu1 -j16 -N10 "$icon" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8, $10 }')
  [[ "$w $h $type" == "$size $size 6" ]] || fail "the ${size}x$size icon is ${w}x$h, colour type $type"
done
grep -q '<svg ' "$share/icons/hicolor/scalable/apps/mrwuzzel.svg" || fail "the scalable icon is no SVG"

appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metadata"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
# The metadata names the entry that is installed, and the release the program is.
grep -q '<launchable type="desktop-id">mrwuzzel.desktop</launchable>' "$metainfo" ||
  fail "the metadata's launchable is not the installed menu entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
for key in 'Name\[de\]' 'Comment\[de\]' 'Keywords'; do
  grep -q "^$key=" "$desktop" || fail "the menu entry has no $key"
done
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $root/usr/games/${exec_line%% *} ]] || fail "the menu entry runs '$exec_line', which is not installed"

# The manual page: no warnings from groff, and it says where the scores are.
# Compressed as Debian wants it: gzip at its best, without a name or a time in it.
for f in "$man" "$share/doc/mrwuzzel/changelog.gz"; do
  gzip -t "$f" || fail "${f#"$root"} is no gzip file"
  [[ $(od -An -tu1 -j4 -N6 "$f" | tr -s ' ') == " 0 0 0 0 2 3" ]] ||
    fail "${f#"$root"} carries a time stamp or was not packed with gzip -9n"
done
warnings=$(zcat "$man" | groff -ww -z -man 2>&1)
[[ -z $warnings ]] || fail "groff: $warnings"
page=$(MANWIDTH=200 man -l "$man" 2>/dev/null)
grep -q "mrwuzzel $version" <<<"$page" || fail "the manual page does not carry version $version"
grep -q '~/.local/share/mrwuzzel/HIGHSCORE.DAT' <<<"$page" || fail "the manual page does not say where the scores are"

# The changelog's first entry is this version; the licence note is in the machine-
# readable format and grants the MIT licence (Expat, as the format names it) for all of
# it; the metadata says MIT too.
first=$(zcat "$share/doc/mrwuzzel/changelog.gz" | head -1)
[[ $first == "mrwuzzel ($version) "* ]] || fail "the changelog starts with '$first', not version $version"
copyright=$share/doc/mrwuzzel/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not in the machine-readable format"
awk '/^Files: \*$/ { f = 1; next } f && /^License:/ { print $2; exit }' "$copyright" | grep -qx Expat ||
  fail "the copyright file does not give Files: * the MIT (Expat) licence"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metadata's project_license is not MIT"

# Every file of the sources the installed README names (`docs/...`) is installed beside
# it, where the name leads.
doc=$share/doc/mrwuzzel
[[ -s $doc/README.md ]] || fail "the README is not installed"
mapfile -t named < <(grep -o '`docs/[^`]*`' "$doc/README.md" | tr -d '`' | sort -u)
((${#named[@]} > 0)) || fail "the installed README names no file of docs/"
for f in "${named[@]}"; do
  [[ -s $doc/$f ]] || fail "the installed README names $f, which is not installed beside it"
  cmp -s "$doc/$f" "$(dirname "$0")/../../$f" || fail "the installed $f is not the one of the sources"
done
echo "check-install: all files in place and valid"
