#!/usr/bin/env bash
# The Debian package, for real (as root, on a machine without mrwuzzel installed): cpack
# makes it in the build folder, its Depends name the libraries and the fonts, apt-get
# installs it with what it depends on, the installed program answers --version, and
# the package is removed again.
#   check-deb.sh BUILD VERSION
set -euo pipefail
build=$(cd "$1" && pwd) version=$2
fail() { echo "check-deb: $*" >&2; exit 1; }
((EUID == 0)) || fail "needs root (apt-get install)"
if dpkg-query -W -f='${Status}' mrwuzzel 2>/dev/null | grep -q "install ok installed"; then
  fail "mrwuzzel is installed already: not touching it"
fi

rm -f "$build"/mrwuzzel_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
deb=$(ls "$build"/mrwuzzel_"$version"_*.deb) || fail "no mrwuzzel_${version}_*.deb in $build"
depends=$(dpkg-deb -f "$deb" Depends)
echo "check-deb: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
for p in fonts-comic-neue fonts-liberation2 fonts-dejavu-core libsdl2-2.0-0 libx11-6 libfreetype6 libfontconfig1 libpng16-16 libc6; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends does not name $p"
done

trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq mrwuzzel >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null || fail "apt-get install $deb failed"
# Debian's place for games, on every user's PATH (root's PATH does not hold it).
[[ $(PATH=/usr/local/games:/usr/games:/usr/bin:/bin command -v mrwuzzel) == /usr/games/mrwuzzel ]] ||
  fail "mrwuzzel is not installed as /usr/games/mrwuzzel"
out=$(cd / && env -u DISPLAY /usr/games/mrwuzzel --version) || fail "the installed mrwuzzel --version failed"
[[ $out == "mrwuzzel (mr. Wuzzel) $version" ]] || fail "the installed mrwuzzel --version says: $out"
for f in /usr/share/man/man6/mrwuzzel.6.gz /usr/share/doc/mrwuzzel/copyright /usr/share/doc/mrwuzzel/changelog.gz /usr/share/applications/mrwuzzel.desktop \
  /usr/share/metainfo/org.example.mrwuzzel.metainfo.xml /usr/share/icons/hicolor/256x256/apps/mrwuzzel.png \
  /usr/share/doc/mrwuzzel/README.md /usr/share/doc/mrwuzzel/docs/replay-format.md /usr/share/doc/mrwuzzel/docs/replay-window.png; do
  dpkg -L mrwuzzel | grep -qx "$f" || fail "the package does not install $f"
done
echo "check-deb: installed, ran '$out', removed"
