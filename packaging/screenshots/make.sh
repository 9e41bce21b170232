#!/bin/sh
# Takes the screenshots the AppStream metadata points to, with the headless build of the
# game: the same scripts give the same pictures.
#   packaging/screenshots/make.sh [BUILD]   (BUILD: the build folder, default build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sim=$(cd "${1:-build}" && pwd)/mrwuzzel-sim
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in start play scores; do
    (cd "$tmp" && rm -f HIGHSCORE.DAT && "$sim" "$here/$s.txt")
    cp "$tmp/$s.png" "$here/$s.png"
done
echo "wrote start.png, play.png and scores.png to $here"
