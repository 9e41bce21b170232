#!/usr/bin/env bash
# Fails when a message the program marks for translation (Tr, TrFormat, TrMark) has no
# German text in po/de.po. Run from the source folder: XGETTEXT MSGCMP POT_OUT.
set -euo pipefail
mapfile -t files < <(find platform highscores shell state presentation game menus help -name '*.cpp' | sort)
"$1" --from-code=UTF-8 --keyword=Tr --keyword=TrFormat:1 --keyword=TrMark -o "$3" "${files[@]}"
"$2" po/de.po "$3"
