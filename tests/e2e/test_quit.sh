#!/usr/bin/env bash
# The real program: "Beenden" on the main page and on the settings page ends the program
# with exit code 0 and saves nothing.
BUILD=$1
source "$(dirname "$0")/lib.sh"

# page QUIT_ITEM [ITEM TO GET THERE]
for page in "main 10" "settings 11 8"; do
  set -- $page
  name=$1 quit=$2 route=${3:-}
  start_game
  cp "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/before.dat"
  if [[ -n "$route" ]]; then
    click_item "$route"
    park_cursor
    wait_shows 5 settings eval 'stud_lit 5 && stud_lit 8' || fail "the settings page did not show"
  fi
  click_item "$quit"  # "Beenden"
  wait_exit 10
  [[ $GAME_RC == 0 ]] || fail "exit code $GAME_RC after \"Beenden\" on the $name page"
  cmp -s "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/before.dat" || fail "\"Beenden\" on the $name page changed HIGHSCORE.DAT"
done
passed
