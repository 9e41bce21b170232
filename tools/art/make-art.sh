#!/bin/sh
# Makes the eleven pictures in assets/ again from the drawing program beside this script, byte for byte.
#   tools/art/make-art.sh           write assets/*.png
#   tools/art/make-art.sh --check   draw into a temporary folder and fail if any committed picture differs
# Needs only python3 (standard library). Sounds and help text in assets/ are not touched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets=$(cd "$here/../.." && pwd)/assets
pictures="title_bar options_lit buttons_lit hero digits tiles ghosts score_labels background menu_panel glow"

if [ "${1:-}" = "--check" ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    python3 -B "$here/wuzzel_art.py" "$tmp"
    status=0
    for p in $pictures; do
        if ! cmp -s "$tmp/$p.png" "$assets/$p.png"; then
            echo "differs from its source: assets/$p.png" >&2
            status=1
        fi
    done
    [ $status -eq 0 ] && echo "all eleven pictures match their source"
    exit $status
fi

python3 -B "$here/wuzzel_art.py" "$assets"
echo "wrote 11 pictures to $assets"
