#!/usr/bin/env bash
# The installed menu entry: its command, read from the installed .desktop file and run
# as a launcher runs it (split into words, no shell), with an empty home folder and from
# another folder, keeps the scores in ~/.local/share/mrwuzzel/ (made for the user only)
# and writes nothing into the folder it was started from. With XDG_DATA_HOME set to an
# absolute path the scores go there; a relative one is ignored.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "the menu entry is the Linux install's .desktop file"

prefix=$E2E_DIR/prefix
cmake --install "$BUILD" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/mrwuzzel.desktop")
[[ -n $exec_line ]] || fail "the installed menu entry has no Exec line"
read -ra command <<<"$exec_line"
[[ ${command[0]} == mrwuzzel ]] || fail "the menu entry runs '${command[0]}'"

# run_entry HOME XDG_DATA_HOME: starts the entry's command from an empty folder of its
# own, found on the PATH as a launcher finds it, and waits for its window.
run_entry() {
  local home=$1 xdg=$2
  mkdir -p "$home" "$E2E_DIR/started-here"
  pointer_to 40 40
  (cd "$E2E_DIR/started-here" &&
    exec env HOME="$home" XDG_DATA_HOME="$xdg" PATH="$prefix/games:$PATH" \
      "${command[@]}" >"$E2E_DIR/game.log" 2>&1) &
  GAME_PID=$!
  wait_for 20 xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' || fail "no window appeared"
  WID=$(xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel$' | head -1)
  wait_for 10 window_shows_frame || fail "the window was never painted"
}

# An empty home folder, XDG_DATA_HOME empty (as good as unset).
home=$E2E_DIR/home
run_entry "$home" ""
scores=$home/.local/share/mrwuzzel/HIGHSCORE.DAT
wait_for 10 test -s "$scores" || fail "no $scores after the first start ($(cat "$E2E_DIR/game.log"))"
[[ $(stat -c %s "$scores") == 200 ]] || fail "HIGHSCORE.DAT is not 200 bytes"
expected="Zappo|1000|1 Mumpf|900|1 Quirl|800|1 Bommel|700|1 Klecks|600|1 Fussel|500|1 Wibbel|400|1 Schnuff|300|1 Kruemel|200|1 Trudel|100|1"
table=$(highscores "$scores" | tr '\n' ' ')
[[ "$table" == "$expected " ]] || fail "HIGHSCORE.DAT holds: $table"
for d in "$home/.local" "$home/.local/share" "$home/.local/share/mrwuzzel"; do
  mode=$(stat -c %a "$d")
  ((8#$mode & 8#077)) && fail "$d is open to others (mode $mode)"
done
[[ -z $(ls -A "$E2E_DIR/started-here") ]] || fail "files in the folder it started from: $(ls -A "$E2E_DIR/started-here")"
[[ $(ls -A "$home") == .local ]] || fail "the home folder holds: $(ls -A "$home")"
stop_game

# An absolute XDG_DATA_HOME is where the scores go; a relative one is not a place.
run_entry "$E2E_DIR/home2" "$E2E_DIR/xdg"
wait_for 10 test -s "$E2E_DIR/xdg/mrwuzzel/HIGHSCORE.DAT" || fail "the scores did not go to \$XDG_DATA_HOME/mrwuzzel"
[[ ! -e $E2E_DIR/home2/.local ]] || fail "with XDG_DATA_HOME set, the home folder got .local"
stop_game
run_entry "$E2E_DIR/home3" "relative/data"
wait_for 10 test -s "$E2E_DIR/home3/.local/share/mrwuzzel/HIGHSCORE.DAT" || fail "a relative XDG_DATA_HOME was not ignored"
[[ -z $(ls -A "$E2E_DIR/started-here") ]] || fail "a relative XDG_DATA_HOME made: $(ls -A "$E2E_DIR/started-here")"
stop_game
passed
