#!/usr/bin/env bash
# The real program: the title-bar buttons and the studs light up under the cursor and go
# dark when it leaves (the main page's eighth stud, which has no text, never lights);
# the settings page marks the difficulty and sound; the marks follow the choices; a
# page shown under a resting cursor leaves the stud under it dark.
BUILD=$1
source "$(dirname "$0")/lib.sh"

# The same moves in the headless build: the main page with "neues Spiel" lit, the
# settings page just opened under the resting cursor, the main page after "zurück".
sim hover <<'EOF'
0 cursor screen 40 40
400 cursor 214 168
500 screenshot main_lit4.png
600 cursor 410 168
700 mouse down
750 mouse up
1000 screenshot settings.png
1100 cursor 430 214
1200 mouse down
1250 mouse up
1500 screenshot back.png
1600 quit
EOF

# lit_exactly ITEM...: those studs glow, the other seven do not.
lit_exactly() {
  local i
  for i in 4 5 6 7 8 9 10 11; do
    if [[ " $* " == *" $i "* ]]; then stud_lit $i || return 1; else stud_unlit $i || return 1; fi
  done
}
title_bar_unlit() { shows 333 3 307 60 "$ASSETS/title_bar.png" 330 0; }

start_game
snap start
lit_exactly && title_bar_unlit || fail "something is lit with the cursor outside the window"

# The title-bar buttons, each with its lit picture.
hover_item 1
wait_shows 2 options shows 351 17 74 33 "$ASSETS/options_lit.png" 0 0 || fail "the options button does not light"
hover_item 2
wait_shows 2 hide shows 561 5 33 33 "$ASSETS/buttons_lit.png" 0 0 || fail "the hide button does not light"
shows 351 17 74 33 "$ASSETS/title_bar.png" 348 14 || fail "the options button stayed lit"
hover_item 3
wait_shows 2 close shows 595 5 33 33 "$ASSETS/buttons_lit.png" 34 0 || fail "the close button does not light"
shows 561 5 33 33 "$ASSETS/title_bar.png" 558 2 || fail "the hide button stayed lit"

# The main page's seven studs, one after the other, straight from stud to stud.
for i in 4 5 6 7 8 9 10; do
  hover_item $i
  wait_shows 2 "main_$i" lit_exactly $i || fail "with the cursor on item $i the studs lit are not just $i"
  [[ $i == 4 ]] && { shows_ref "$(ref hover/main_lit4.png)" || fail "the lit \"neues Spiel\" differs from the headless one"; }
done
title_bar_unlit || fail "the close button stayed lit"
hover_item 11
sleep 0.3
snap main_11
lit_exactly || fail "the main page's eighth stud (no text) lit up"
park_cursor
wait_shows 2 main_left lit_exactly || fail "a stud stayed lit after the cursor left"

# The settings page: "leicht" and sound on are marked; the stud under the resting cursor
# is "Geräusche AN/AUS", which glows because sound is on.
click_item 8  # "Einstellungen"
wait_shows 3 settings shows_ref "$(ref hover/settings.png)" || fail "the settings page differs from the headless one"
lit_exactly 5 8 || fail "the settings page does not mark just \"leicht\" and sound"
park_cursor
sleep 0.3
snap settings_parked
lit_exactly 5 8 || fail "the marks went when the cursor left"

click_item 8  # sound off: its glow goes, also under the cursor
wait_shows 2 sound_off lit_exactly 5 || fail "switching sound off did not take its mark away"
click_item 8  # and on again
wait_shows 2 sound_on lit_exactly 5 8 || fail "switching sound on did not mark it"
click_item 7  # "extrem"
park_cursor
wait_shows 2 extrem lit_exactly 7 8 || fail "choosing \"extrem\" did not move the mark to it"
click_item 4  # "Training"
park_cursor
wait_shows 2 training lit_exactly 4 8 || fail "choosing \"Training\" did not move the mark to it"
hover_item 11  # "Beenden": a live stud on this page
wait_shows 2 settings_11 lit_exactly 4 8 11 || fail "the settings page's \"Beenden\" does not light"

click_item 9  # "zurück": the main page comes under a resting cursor, which leaves it dark
sleep 0.4
snap back
lit_exactly || fail "the main page after \"zurück\" shows a lit or marked stud"
click_item 8  # the settings page again: the difficulty chosen is still marked
park_cursor
wait_shows 3 settings_again lit_exactly 4 8 || fail "the settings page forgot \"Training\""

# The first moves once more, against the headless build: "zurück" shows the main page
# as it does there.
click_item 5  # "leicht"
click_item 9  # "zurück"
sleep 0.4
snap back_again
shows_ref "$(ref hover/back.png)" || fail "the main page after \"zurück\" differs from the headless one"
passed
