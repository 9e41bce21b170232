#!/bin/sh
# Makes the eleven pictures in assets/ and the icons in packaging/icons/ again from the drawing program
# beside this script, byte for byte.
#   tools/art/make-art.sh           write assets/*.png and packaging/icons/*
#   tools/art/make-art.sh --check   draw into a temporary folder and fail if any committed picture differs
# Needs only python3 (standard library). Sounds and help text in assets/ are not touched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets=$(cd "$here/../.." && pwd)/assets
icons=$(cd "$here/../.." && pwd)/packaging/icons
icon_files="mrwuzzel-16.png mrwuzzel-32.png mrwuzzel-48.png mrwuzzel-64.png mrwuzzel-128.png mrwuzzel-256.png mrwuzzel.svg"
pictures="title_bar options_lit buttons_lit hero digits tiles ghosts score_labels background menu_panel glow"

if [ "${1:-}" = "--check" ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    python3 -B "$here/wuzzel_art.py" "$tmp"
    python3 -B "$here/icons.py" "$tmp/icons"
    status=0
    for p in $pictures; do
        if ! cmp -s "$tmp/$p.png" "$assets/$p.png"; then
            echo "differs from its source: assets/$p.png" >&2
            status=1
        fi
    done
    for f in $icon_files; do
        if ! cmp -s "$tmp/icons/$f" "$icons/$f"; then
            echo "differs from its source: packaging/icons/$f" >&2
            status=1
        fi
    done
    [ $status -eq 0 ] && echo "all eleven pictures and the seven icons match their source"
    exit $status
fi

python3 -B "$here/wuzzel_art.py" "$assets"
python3 -B "$here/icons.py" "$icons"
echo "wrote 11 pictures to $assets and 7 icons to $icons"
