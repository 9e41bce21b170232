#!/bin/bash
# zlib for the browser build, compiled with emcc from Debian's own source package: the
# emscripten ports would download theirs, and this gives the same deflate bytes as the
# native zlib (the recordings' container must come out the same on every system).
#   tools/web/build-zlib.sh BUILD_DIR  ->  BUILD_DIR/zlib/{include/zlib.h,zconf.h,lib/libz.a}
# A second run with the library in place does nothing.
#
# The source entry is made from the machine's own apt sources (the same entries with the
# type deb-src) in a private apt configuration under BUILD_DIR, so the machine's apt
# configuration is left as it is.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
mkdir -p -- "$1"
build=$(cd -- "$1" && pwd)
out=$build/zlib
if [ -f "$out/lib/libz.a" ] && [ -f "$out/include/zlib.h" ] && [ -f "$out/include/zconf.h" ]; then
  exit 0
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
for tool in emcc emar apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done

work=$build/zlib-src
rm -rf -- "$work"
mkdir -p -- "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/sources.list.d" "$work/get"

# The machine's entries, both styles: one-line .list files and deb822 .sources files.
sources=$work/apt/sources.list.d
shopt -s nullglob
n=0
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$sources/from-list-$n.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  n=$((n + 1))
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$sources/from-sources-$n.sources"
done
shopt -u nullglob

apt_options=(
  -o "Dir::State=$work/apt" -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt" -o "Dir::Cache::Archives=$work/apt/archives"
  -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$sources"
  -o "Debug::NoLocking=1"
)
echo "zlib: fetching Debian's source package" >&2
apt-get "${apt_options[@]}" -qq update >&2
(cd "$work/get" && apt-get "${apt_options[@]}" -qq source --download-only zlib >&2)
dsc=$(ls "$work"/get/zlib_*.dsc | head -n 1)
# apt took the files only with the checksums of the source index it verified against the
# entries' signing keys, as it does for the machine's own packages; dpkg-source checks them
# once more against the .dsc (its own inline signature needs Debian's keyring, which the
# machine need not have: that warning is expected).
dpkg-source --no-copy -x "$dsc" "$work/src" >&2

echo "zlib: compiling with emcc" >&2
src=$work/src
objs=()
for c in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr \
         gzclose gzlib gzread gzwrite; do
  emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$src/$c.c" -o "$work/$c.o"
  objs+=("$work/$c.o")
done
mkdir -p -- "$out/lib" "$out/include"
rm -f -- "$out/lib/libz.a.part"
emar rcs "$out/lib/libz.a.part" "${objs[@]}"
cp -- "$src/zlib.h" "$src/zconf.h" "$out/include/"
mv -- "$out/lib/libz.a.part" "$out/lib/libz.a"
rm -rf -- "$work"
echo "zlib: $out/lib/libz.a" >&2
