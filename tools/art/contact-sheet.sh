#!/bin/sh
# Renders the review pictures into build-art/: contact_sheet.png (all eleven at 4x, labelled) and mock
# screens composed with the game's own copies (mock_start, mock_settings, mock_level1, mock_level1_power).
#   tools/art/contact-sheet.sh [OUTDIR]
# Needs python3; the menu texts on the mock screens need /usr/bin/convert (imagemagick) and fonts-comic-neue.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-art}
python3 -B "$here/preview.py" "$root/assets" "$out"
echo "wrote $out/contact_sheet.png and the mock screens"
