#!/usr/bin/env bash
# The real program: a game on "extrem" (chosen on the settings page) in which the hero
# eats two pills and then stands still. The ghosts hunt it down: three captures, each
# with its banner, the lives box counting down to 0. The score of 8 enters a table read
# from an existing file, below an equal score; a name typed and Enter save it; the row
# stays yellow until the table is opened again, and the file holds the new table, byte
# for byte the one the headless build writes for the same game. Where the table's texts
# come from the system's own font engine (Windows'), they are checked by their colours
# and rows only.
#
# Hunting ghosts find a hero that stands still within a minute or two; the countdown
# ends every round after 180 s at the latest, each with a lost life, so the game ends in
# any case.
BUILD=$1
source "$(dirname "$0")/lib.sh"

table=("Zappo|1000|1" "Mumpf|900|1" "Quirl|800|1" "Bommel|700|1" "Klecks|8|1"
  "Fussel|6|1" "Wibbel|5|1" "Schnuff|4|1" "Kruemel|3|1" "Trudel|2|1")
write_highscores "$E2E_DIR/HIGHSCORE.DAT" "${table[@]}"
cp "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/before.dat"

# The same game in the headless build, which ends it long before the screenshots.
sim_start game "$E2E_DIR/before.dat" <<'EOF'
0 cursor screen 40 40
300 cursor 410 168
400 mouse down
450 mouse up
700 cursor 206 309
800 mouse down
850 mouse up
1100 cursor 430 214
1200 mouse down
1250 mouse up
1500 cursor 214 168
1600 mouse down
1650 mouse up
3500 key down Up
4400 key up Up
700000 screenshot entry_open.png
700100 type Anna
700500 screenshot typed.png
700600 key down Return
700800 key up Return
701000 screenshot entered.png
701100 cursor 383 31
701200 mouse down
701250 mouse up
701500 cursor 189 263
701600 mouse down
701650 mouse up
702000 screenshot reopened.png
702100 quit
EOF

level1_shown() { cell_shows 0 0 175 50 && cell_shows 12 4 50 50; }
# The banner: its box is black from its top edge down to the white title.
banner_shown() { (($(region_max 166 200 300 7) == 0 && $(colour_count 166 207 300 93 ffffff) > 20)); }
play_area_is() { shows_ref "$(ref "game/$1")" $PLAY_AREA; }
# play_area_as_sim FILE: where the texts are the headless build's, the play area is its FILE.
play_area_as_sim() { ! texts_as_sim || play_area_is "$1"; }
# row_shows PLACE COLOUR: the name column of the table's row PLACE (rows at y = 143 +
# 25 place) has that colour's ink; row_lacks: none of it.
row_shows() { (($(colour_count 58 $((143 + 25 * $1)) 200 22 "$2") > 20)); }
row_lacks() { (($(colour_count 58 $((143 + 25 * $1)) 200 22 "$2") == 0)); }

start_game
click_item 8  # "Einstellungen"
click_item 7  # "extrem"
park_cursor
wait_shows 3 extrem eval 'stud_lit 7 && stud_unlit 5' || fail "\"extrem\" is not marked"
click_item 9  # "zurück"
click_item 4  # "neues Spiel"
wait_shows 10 revealed eval 'level1_shown && hero_at 0 12 132' || fail "level 1 was not revealed"
hold Up 0.9
wait_shows 3 walked eval 'hero_at 0 10 44 && score_shows 8' || fail "the hero did not walk to (0, 10) for 8 points"

deadline=$(($(now_ms) + 240000))
for lives in 2 1 0; do
  left=$(((deadline - $(now_ms)) / 1000))
  POLL=0.4 wait_shows $left "banner_$lives" banner_shown || fail "no banner for the capture that leaves $lives lives"
  lives_shows $((lives + 1)) || fail "the lives box changed before the banner"
  POLL=0.2 wait_shows 20 "lives_$lives" lives_shows $lives || fail "the lives box does not go down to $lives"
done

# The name entry: the table with the new row, empty and yellow, at place 6: its score
# and mode (magenta) and no name yet.
sim_wait game
entry_open() { play_area_as_sim entry_open.png && row_lacks 6 00ff00 && (($(colour_count 440 293 200 22 ff00ff) > 20)); }
wait_shows 20 entry_open entry_open || fail "the name entry does not show an empty row 6 as ref/game/entry_open.png"
for i in 1 2 3 4 5 7 8 9 10; do row_shows $i 00ff00 || fail "row $i shows no green name"; done
score_shows 8 || fail "the score box does not show 8"
cmp -s "$E2E_DIR/HIGHSCORE.DAT" "$E2E_DIR/before.dat" || fail "HIGHSCORE.DAT changed before the name was entered"
focus_game || fail "the window does not get the keyboard focus for typing"
xdotool type --delay 80 Anna
wait_shows 5 typed eval 'play_area_as_sim typed.png && row_shows 6 ffff00' ||
  fail "the typed name does not show in yellow in row 6 as ref/game/typed.png"
hold Return 0.2
wait_for 5 bash -c "! cmp -s '$E2E_DIR/HIGHSCORE.DAT' '$E2E_DIR/before.dat'" || fail "Enter did not save HIGHSCORE.DAT"
[[ $(stat -c %s "$E2E_DIR/HIGHSCORE.DAT") == 200 ]] || fail "HIGHSCORE.DAT is not 200 bytes"
expected="Zappo|1000|1 Mumpf|900|1 Quirl|800|1 Bommel|700|1 Klecks|8|1 Anna|8|4 Fussel|6|1 Wibbel|5|1 Schnuff|4|1 Kruemel|3|1"
saved=$(highscores "$E2E_DIR/HIGHSCORE.DAT" | tr '\n' ' ')
[[ "$saved" == "$expected " ]] || fail "HIGHSCORE.DAT holds: $saved"
cmp -s "$E2E_DIR/HIGHSCORE.DAT" "$(ref game/HIGHSCORE.DAT)" || fail "HIGHSCORE.DAT differs from the headless build's"
sleep 0.3
snap entered
play_area_as_sim entered.png || fail "the table was redrawn after Enter"
row_shows 6 ffff00 || fail "the new row is no longer yellow after Enter"

# Opened again, the table shows the ten rows, all in green.
click_item 1  # "optionen"
click_item 6  # "Highscore"
all_green() {
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do row_shows $i 00ff00 && row_lacks $i ffff00 || return 1; done
}
wait_shows 5 reopened eval 'play_area_as_sim reopened.png && all_green' ||
  fail "the table opened again does not show ten green rows as ref/game/reopened.png"
for i in 1 2 3 4 5 6 7 8 9 10; do
  row_shows $i 00ff00 || fail "row $i shows no green name"
  row_lacks $i ffff00 || fail "row $i shows a yellow name"
done
passed
