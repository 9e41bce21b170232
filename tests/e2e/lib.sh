# Helpers for the end-to-end tests: the real program under X, driven with xdotool and
# read back from screenshots. Source it; BUILD must be set to the Linux build folder.
#
# Every wait polls for what must appear, with a timeout, so the tests do not flake. The
# pictures the game copies unchanged (digits, tiles, the hero, the panel) are compared
# with the art in assets/; screens made of text are compared with what the headless
# build of the same game (mrwuzzel-sim) shows for the same input.
#
# The same scripts test the Windows build: with E2E_WINE_EXE naming its mrwuzzel.exe,
# start_game runs that under Wine (in the WINEPREFIX of the environment) instead of
# $BUILD/mrwuzzel, and E2E_SYSTEM says "windows". The references still come from the
# Linux build's mrwuzzel-sim.

set -euo pipefail
: "${BUILD:?}"
BUILD=$(cd "$BUILD" && pwd)  # the helpers run its programs from the test's own folders
E2E_WINE_EXE=${E2E_WINE_EXE:-}
# The exit status of a test that does not apply here: ctest counts it as skipped
# (SKIP_RETURN_CODE), and so does tools/win/run-wine-tests.sh.
E2E_SKIPPED=77
if [[ -n $E2E_WINE_EXE ]]; then E2E_SYSTEM=windows; else E2E_SYSTEM=linux; fi
E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
E2E_DIR=$(mktemp -d "/tmp/mrwuzzel-e2e-$E2E_NAME-XXXXXX")
E2E_ARTIFACTS="$BUILD/e2e-artifacts/$E2E_NAME"
[[ $E2E_SYSTEM == windows ]] && E2E_ARTIFACTS="$BUILD/e2e-artifacts/wine-$E2E_NAME"
ASSETS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../assets" && pwd)
GAME_PID=""
WID=""
HELPER_PIDS=()   # programs a test starts besides the game (a window manager, xmessage)
HELD_BUTTON=""
WM_STARTED=""
SHOT=""          # the last snapshot taken by snap
# A test of the scaled window sets these: the program's options, and the scale the
# helpers below take window places in (program pixels) and snapshots back to.
GAME_ARGS=()
E2E_SCALE=1
# ImageMagick by its Debian paths: another convert may come first on the PATH.
IM_IMPORT=/usr/bin/import
IM_CONVERT=/usr/bin/convert
IM_COMPARE=/usr/bin/compare
IM_IDENTIFY=/usr/bin/identify

# e2e_cleanup [STATUS]: the test's exit status, $? unless given.
e2e_cleanup() {
  local rc=${1:-$?}
  for k in Left Up Right Down F12 Return Prior Next; do xdotool keyup "$k" 2>/dev/null || true; done
  [[ -n "$HELD_BUTTON" ]] && xdotool mouseup "$HELD_BUTTON" 2>/dev/null || true
  stop_game
  local p
  for p in "${HELPER_PIDS[@]}" "${SIM_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${HELPER_PIDS[@]}" "${SIM_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  # A window manager that has gone leaves its check property on the root behind, which
  # would tell the next test that one runs.
  [[ -n "$WM_STARTED" ]] && xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
  if ((rc != 0 && rc != E2E_SKIPPED)); then
    mkdir -p "$E2E_ARTIFACTS"
    rm -f "$E2E_ARTIFACTS"/*.png
    cp "$E2E_DIR"/*.png "$E2E_DIR"/game.log "$E2E_ARTIFACTS"/ 2>/dev/null || true
    [[ -d "$E2E_DIR/ref" ]] && cp -r "$E2E_DIR/ref" "$E2E_ARTIFACTS"/ 2>/dev/null || true
    echo "e2e $E2E_NAME: FAILED; screenshots kept in $E2E_ARTIFACTS" >&2
  fi
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# stop_game [SECONDS]: ends the game. A TERM is a close request, which a game blocked in
# the window system never answers, so it gets a KILL after SECONDS (3 unless given). A
# test that needs what the game completes as it ends (its recording) gives it time enough
# for a loaded machine.
stop_game() {
  [[ -n "$GAME_PID" ]] || return 0
  if kill "$GAME_PID" 2>/dev/null; then
    wait_for "${1:-3}" bash -c "! kill -0 $GAME_PID" || kill -KILL "$GAME_PID" 2>/dev/null || true
  fi
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=""
}

fail() { echo "e2e $E2E_NAME: $*" >&2; shot "failure"; exit 1; }
passed() { echo "e2e $E2E_NAME: passed"; }

# record_sim_game FILE: a game of 40 s (the hero walked up now and then), recorded by the
# scenario runner into FILE in the test's folder.
record_sim_game() {
  local script=$'100 cursor 214 168\n150 mouse down\n200 mouse up\n' t
  for ((t = 2000; t < 40000; t += 2000)); do
    script+="$t key down Up"$'\n'"$((t + 1000)) key up Up"$'\n'
  done
  script+=$'40000 quit\n'
  printf '%s' "$script" >"$E2E_DIR/record.txt"
  (cd "$E2E_DIR" && "$BUILD/mrwuzzel-sim" --record "$1" record.txt) || fail "the recording was not made"
}

# e2e_requires SYSTEM REASON: a test that makes sense on one system only (linux, or
# windows: the Windows build under Wine) ends here, skipped, on the other.
e2e_requires() {
  [[ $E2E_SYSTEM == "$1" ]] && return 0
  echo "e2e $E2E_NAME: skipped on $E2E_SYSTEM: $2"
  # Nothing has started yet: no cleanup on the X server.
  trap - EXIT
  rm -rf "$E2E_DIR"
  exit $E2E_SKIPPED
}

# The one thing that may differ between the systems on the screen: the Linux build draws
# its texts with the FreeType of the headless build, pixel for pixel as mrwuzzel-sim;
# the Windows build draws them with Windows' own font engine (GDI). Where a test compares
# text with the headless build's pixels, it asks this and otherwise checks where the
# text's ink is, by colour.
texts_as_sim() { [[ $E2E_SYSTEM == linux ]]; }

# EPOCHREALTIME takes the locale's decimal mark (a comma under de_DE, which a test may
# export for the game's messages).
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# wait_for TIMEOUT_SECONDS COMMAND...: polls every 50 ms until COMMAND succeeds.
wait_for() {
  local end=$(($(now_ms) + ${1%.*} * 1000)); shift
  until "$@" >/dev/null 2>&1; do
    (($(now_ms) < end)) || return 1
    sleep 0.05
  done
}

# Starts the game in the test folder, waits for its window to be painted and gives it
# the keyboard focus, as a window manager does with a new window (a test before may
# have left the focus anywhere). The cursor is parked outside the window first, so no
# hotspot lights up by chance.
start_game() {
  pointer_to 40 40
  local program=("$BUILD/mrwuzzel")
  [[ $E2E_SYSTEM == windows ]] && program=(wine "$E2E_WINE_EXE")
  (cd "$E2E_DIR" && exec "${program[@]}" "${GAME_ARGS[@]}" >"$E2E_DIR/game.log" 2>&1) &
  GAME_PID=$!
  # A replay's caption goes on to say where it stands.
  # By process: a window another test left behind must not be taken for ours.
  wait_for 20 xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel( |$)' || fail "no window appeared"
  WID=$(xdotool search --all --pid "$GAME_PID" --name '^mr\. Wuzzel( |$)' | head -1)
  wait_for 10 window_shows_frame || fail "the window was never painted"
  timeout 5 xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

# Gives the game's window the keyboard focus and waits until it has it. Typed text goes
# only to the focused window (the game reads the arrow keys from the whole keyboard and
# works without), and the focus asked for at the start may not have been granted on a
# busy server, or have gone to a window that has gone since.
focus_game() {
  wait_for 10 bash -c "xdotool windowfocus '$WID' 2>/dev/null; [[ \$(xdotool getwindowfocus 2>/dev/null) == '$WID' ]]"
}

# Starts openbox, for the tests that need a window manager, and waits until it manages
# windows: a throwaway window must get its WM_STATE. The root's check property alone
# does not tell, since a window manager that has gone leaves it behind. A window mapped
# while openbox is still starting up is now and then never managed, so a probe that is
# not managed soon makes way for a new one.
start_window_manager() {
  xprop -root -remove _NET_SUPPORTING_WM_CHECK
  openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
  HELPER_PIDS+=($!)
  WM_STARTED=1
  wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
  local attempt
  for attempt in 1 2 3 4 5; do
    if wm_probe_managed "$attempt"; then return 0; fi
  done
  fail "openbox does not manage windows"
}
# wm_probe_managed N: opens probe window N and tells whether openbox manages it within
# three seconds; the probe is closed either way. It is a helper while it lives, so a
# test that fails meanwhile does not leave it holding the test's output open.
wm_probe_managed() {
  local name="wm-probe-$$-$1" probe win managed=1
  xmessage -name "$name" -geometry +0+0 "probe" 2>>"$E2E_DIR/openbox.log" &
  probe=$!
  HELPER_PIDS+=($probe)
  if wait_for 10 xdotool search --classname "^$name\$"; then
    win=$(xdotool search --classname "^$name\$" | head -1)
    wait_for 3 bash -c "xprop -id $win WM_STATE | grep -q 'window state: Normal'" && managed=0
  fi
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
  return $managed
}

# The game's window on the X server. window_geometry is where the helpers below look
# for the form; a test that shows it elsewhere (fullscreen) defines it anew, and
# real_geometry stays the X window's.
real_geometry() { xdotool getwindowgeometry --shell "$WID"; }
real_height() { real_geometry | sed -n 's/^HEIGHT=//p'; }
window_geometry() { real_geometry; }
window_x() { window_geometry | sed -n 's/^X=//p'; }
window_y() { window_geometry | sed -n 's/^Y=//p'; }
window_height() { window_geometry | sed -n 's/^HEIGHT=//p'; }
window_mapped() { xwininfo -id "$WID" | grep -q 'Map State: IsViewable'; }
window_unmapped() { xwininfo -id "$WID" | grep -q 'Map State: IsUnMapped'; }

# F12, the boss key, collapses the window: on Linux it is unmapped; Wine keeps a 1-pixel
# X window for a Windows window 0 pixels high (real Windows shows nothing at all).
window_collapsed() { window_unmapped || (($(real_height) <= 1)); }
# f12_hides: F12 pressed; true once the window is collapsed (within 5 s).
f12_hides() { hold F12 0.2; wait_for 5 window_collapsed; }
# f12_brings_back CHECK...: F12 pressed; true once the window is shown again and CHECK
# holds (within 5 s), e.g. real_height_is 464.
f12_brings_back() { hold F12 0.2; wait_for 5 shown_and "$@"; }
shown_and() { window_mapped && "$@"; }
real_height_is() { (($(real_height) == $1)); }

# private_screen WxH: the rest of the test runs on an X server of its own with a screen
# of that size (DISPLAY changes; lib.sh ends the server with the test).
private_screen() {
  local fd
  exec {fd}>"$E2E_DIR/display"
  Xvfb -displayfd "$fd" -screen 0 "$1x24" -noreset -nolisten tcp >"$E2E_DIR/xvfb.log" 2>&1 &
  HELPER_PIDS+=($!)
  exec {fd}>&-
  wait_for 10 grep -q '[0-9]' "$E2E_DIR/display" || fail "a private Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
  export DISPLAY=:$(tr -dc 0-9 <"$E2E_DIR/display")
}
# The size of the screen of DISPLAY, in SW and SH.
screen_size() {
  SW=$(xwininfo -root | sed -n 's/^  Width: //p')
  SH=$(xwininfo -root | sed -n 's/^  Height: //p')
}

# other_program_takes_focus: another program opens and gets the keyboard focus; its
# window id in OTHER. Under Wine it is a Wine program
# (Notepad), as keys reach the Windows build only while one of Wine's windows has the
# focus; on Linux any X client (xmessage).
other_program_takes_focus() {
  if [[ $E2E_SYSTEM == windows ]]; then
    (cd "$E2E_DIR" && exec wine notepad >/dev/null 2>&1) &
    HELPER_PIDS+=($!)
    wait_for 20 xdotool search --name 'Notepad' || fail "Notepad did not open"
    OTHER=$(xdotool search --name 'Notepad' | head -1)
  else
    xmessage -geometry +0+0 "another program" &
    HELPER_PIDS+=($!)
    wait_for 10 xdotool search --name '^xmessage$' || fail "xmessage did not open"
    OTHER=$(xdotool search --name '^xmessage$' | head -1)
  fi
  other_has_focus || fail "the other program did not get the focus"
}
# other_has_focus: gives the other program the focus again, and waits until it has it.
other_has_focus() {
  wait_for 10 bash -c "xdotool windowfocus '$OTHER' 2>/dev/null; [[ \$(xdotool getwindowfocus 2>/dev/null) == '$OTHER' ]]"
}

# shot NAME: a screenshot of the whole screen as NAME.png in the test folder.
shot() { "$IM_IMPORT" -window root "$E2E_DIR/$1.png" 2>/dev/null || true; }

# snap NAME: the window as shown now, as NAME.png in the test folder (window pixels:
# (0, 0) is the window's top-left corner); SHOT names the file. Scaled, NAME.png has
# one pixel of each block, and NAME-screen.png is the window as it is on the screen.
snap() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(window_geometry)"
  SHOT="$E2E_DIR/$1.png"
  if ((E2E_SCALE > 1)); then
    "$IM_IMPORT" -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$E2E_DIR/$1-screen.png"
    "$IM_CONVERT" "$E2E_DIR/$1-screen.png" -sample "$((WIDTH / E2E_SCALE))x$((HEIGHT / E2E_SCALE))!" "$SHOT"
  else
    "$IM_IMPORT" -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$SHOT"
  fi
}

# wait_shows TIMEOUT NAME CHECK...: snapshots NAME.png until CHECK succeeds on it, one
# snapshot every POLL seconds (0.05 unless set).
wait_shows() {
  local end=$(($(now_ms) + ${1%.*} * 1000)) name=$2; shift 2
  while :; do
    snap "$name"
    "$@" && return 0
    (($(now_ms) < end)) || return 1
    sleep "${POLL:-0.05}"
  done
}

# same_pixels FILE_A GEOMETRY_A FILE_B GEOMETRY_B: the two regions (WxH+X+Y) are equal.
same_pixels() {
  [[ $("$IM_COMPARE" -metric AE "$1[$2]" "$3[$4]" null: 2>&1) == 0 ]]
}
# shows X Y W H FILE [FX FY]: the last snapshot's region equals FILE's at (FX, FY).
shows() { same_pixels "$SHOT" "$3x$4+$1+$2" "$5" "$3x$4+${6:-$1}+${7:-$2}"; }
# region_max X Y W H: the brightest channel value (0..255) in the snapshot's region.
region_max() { "$IM_CONVERT" "$SHOT[$3x$4+$1+$2]" -format '%[fx:int(255*maxima+0.5)]' info:; }
# colour_count X Y W H RRGGBB: how many pixels of exactly that colour the region has.
colour_count() {
  "$IM_CONVERT" "$SHOT[$3x$4+$1+$2]" -alpha off -fill black +opaque "#$5" -fill white -opaque "#$5" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# pixel X Y: the colour of a window pixel as rrggbb, read from a fresh screenshot.
pixel() {
  local x=$(($(window_x) + E2E_SCALE * $1)) y=$(($(window_y) + E2E_SCALE * $2))
  "$IM_IMPORT" -window root -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr A-F a-f
}
pixel_is() { [[ "$(pixel "$1" "$2")" == "$3" ]]; }
pixel_is_not() { [[ "$(pixel "$1" "$2")" != "$3" ]]; }
window_shows_frame() { pixel_is 2 100 ffffff && pixel_is 640 100 808080; }

# The window's icon (_NET_WM_ICON) as numbers, one a line: width, height, then the
# ARGB pixels, picture after picture. -len: xprop cuts a property after 250000 bytes.
window_icon() {
  xprop -len 1000000 -id "$WID" -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON |
    tr -d ',' | tr ' ' '\n' | tail -n +2 | grep .
}
# window_icon_sizes: the pictures' sizes, as "16x16 32x32 ...".
window_icon_sizes() {
  local v=($(window_icon)) i=0 sizes=()
  while ((i + 1 < ${#v[@]})); do sizes+=("${v[i]}x${v[i + 1]}"); i=$((i + 2 + v[i] * v[i + 1])); done
  echo "${sizes[*]}"
}
# window_icon_is SIZE...: the icon holds exactly the pictures packaging/icons/mrwuzzel-
# SIZE.png, in that order, pixel for pixel (straight alpha).
window_icon_is() {
  local icons size
  icons=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../packaging/icons" && pwd)
  [[ $(window_icon) == "$(for size in "$@"; do
    echo "$size"
    echo "$size"
    "$IM_CONVERT" "$icons/mrwuzzel-$size.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
      awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
  done)" ]]
}

# pointer_to SX SY: moves the cursor to a screen point the way a mouse does, by relative
# motion. An absolute move is a warp, which the X server reports to no one watching raw
# pointer motion, and SDL's idea of the global cursor would stay where it was.
pointer_to() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  if ((X == $1 && Y == $2)); then
    xdotool mousemove_relative 1 0 && xdotool mousemove_relative -- -1 0
  else
    xdotool mousemove_relative -- $(($1 - X)) $(($2 - Y))
  fi
}
# move_to X Y: the cursor to a window point.
move_to() { pointer_to $(($(window_x) + E2E_SCALE * $1)) $(($(window_y) + E2E_SCALE * $2)); }

# click X Y [BUTTON]: moves the cursor to a window point, waits some ticks for the hover
# (a press acts on the item the last tick found under the cursor), clicks.
click() {
  move_to "$1" "$2"
  sleep 0.15
  button_down "${3:-1}"
  sleep 0.05
  button_up
}
button_down() { HELD_BUTTON=$1; xdotool mousedown "$1"; }
button_up() { xdotool mouseup "$HELD_BUTTON"; HELD_BUTTON=""; }

# The hotspots (window coordinates x y w h): 1 options, 2 hide, 3 close, 4..11 the studs.
HOTSPOTS=("" "346 15 74 33" "565 7 21 21" "595 7 21 21"
  "198 152 32 32" "175 198 32 32" "173 247 32 32" "190 293 32 32"
  "394 152 32 32" "414 198 32 32" "416 247 32 32" "396 293 32 32")
item_centre() { local r=(${HOTSPOTS[$1]}); echo $((r[0] + r[2] / 2)) $((r[1] + r[3] / 2)); }
click_item() { click $(item_centre "$1"); }
hover_item() { move_to $(item_centre "$1"); }
# A point on the background, clear of every hotspot and text.
park_cursor() { move_to 320 430; }

# hold KEY SECONDS: at least ~150 ms, so a 24 ms tick is sure to see it.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

game_running() { kill -0 "$GAME_PID" 2>/dev/null; }
# wait_exit TIMEOUT: waits for the game to end; its exit code in GAME_RC.
wait_exit() {
  wait_for "$1" bash -c "! kill -0 $GAME_PID" || fail "the game did not end"
  wait "$GAME_PID" && GAME_RC=0 || GAME_RC=$?
  GAME_PID=""
}

# --- What the board shows (window coordinates: cell (c, r) at (8 + 24c, 68 + 24r)) ----

# cell_shows C R TX TY: the cell holds the 24 x 24 tile of the tile sheet at (TX, TY).
cell_shows() { shows $((8 + 24 * $1)) $((68 + 24 * $2)) 24 24 "$ASSETS/tiles.png" "$3" "$4"; }
cell_has_pill() { cell_shows "$1" "$2" 350 0; }
cell_is_empty() { cell_shows "$1" "$2" 375 0; }
# hero_at C R FRAME: the hero stands on the cell, drawn with the picture at x FRAME
# (standing: 44 up, 132 right, 88 down, 0 left).
hero_at() { shows $((10 + 24 * $1)) $((70 + 24 * $2)) 20 20 "$ASSETS/hero.png" "$3" 0; }

# counter_shows CENTRE CELLS VALUE: a title-bar box (lives 148 1, score 212 5, time 274 3)
# shows the number: the empty cells of the title-bar picture with the digits centred.
counter_shows() {
  local centre=$1 cells=$2 value=$3
  local left=$((centre - 5 * cells)) n=${#3} k args=()
  local start=$((centre - 5 * n))
  for ((k = 0; k < cells; k++)); do
    args+=("(" "$ASSETS/title_bar.png" -crop 12x17+194+28 +repage ")" -geometry "+$((10 * k))+0" -composite)
  done
  for ((k = 0; k < n; k++)); do
    args+=("(" "$ASSETS/digits.png" -crop "9x17+$((10 * ${value:k:1}))+0" +repage ")"
      -geometry "+$((start - left + 10 * k))+0" -composite)
  done
  "$IM_CONVERT" "$ASSETS/title_bar.png" -crop "$((10 * cells))x20+$left+27" +repage "${args[@]}" \
    "$E2E_DIR/counter.png"
  shows $((left + 3)) 30 $((10 * cells)) 20 "$E2E_DIR/counter.png" 0 0
}
lives_shows() { counter_shows 148 1 "$1"; }
score_shows() { counter_shows 212 5 "$1"; }
time_shows() { counter_shows 274 3 "$1"; }

# A stud's 44 x 43 patch (where its glow goes): the bare panel there, or not.
stud_patch() { local r=(${HOTSPOTS[$1]}); echo $((r[0] - 2)) $((r[1] - 2)) 44 43; }
stud_unlit() {
  local r=(${HOTSPOTS[$1]})
  shows $(stud_patch "$1") "$ASSETS/menu_panel.png" $((r[0] - 165)) $((r[1] - 103))
}
stud_lit() { ! stud_unlit "$1"; }

# --- The headless build of the same game, for screens made of text -------------------

# sim NAME [HIGHSCORE_FILE] < SCRIPT: runs mrwuzzel-sim on the script in a folder of its
# own, ref/NAME, with a copy of the high-score file if one is given; its screenshots
# land there. sim_start runs it in the background (its clock runs as fast as the machine
# allows, so a long script takes a while) and sim_wait waits for it. Feed sim_start
# by redirection, not from a pipe: a pipe would run it in a subshell.
declare -A SIM_PIDS=()
sim_start() {
  local dir="$E2E_DIR/ref/$1"
  [[ -x "$BUILD/mrwuzzel-sim" ]] || fail "no $BUILD/mrwuzzel-sim to compare with: build it"
  mkdir -p "$dir"
  [[ -n "${2:-}" ]] && cp "$2" "$dir/HIGHSCORE.DAT"
  cat >"$dir/script.txt"
  (trap - EXIT; cd "$dir" && exec "$BUILD/mrwuzzel-sim" script.txt >sim.log 2>&1) &
  SIM_PIDS[$1]=$!
}
sim_wait() {
  local pid=${SIM_PIDS[$1]}
  unset "SIM_PIDS[$1]"
  wait "$pid" || fail "mrwuzzel-sim failed on ref/$1/script.txt: $(cat "$E2E_DIR/ref/$1/sim.log")"
}
sim() { sim_start "$@"; sim_wait "$1"; }
ref() { echo "$E2E_DIR/ref/$1"; }
# shows_ref FILE [X Y W H]: the snapshot equals the reference screenshot (all of it, or
# the region).
shows_ref() {
  if (($# > 1)); then shows "$2" "$3" "$4" "$5" "$1"; else same_pixels "$SHOT" 642x460+0+0 "$1" 642x460+0+0; fi
}
# The play area of the window, under the title bar, inside the frame.
PLAY_AREA="3 68 637 390"
# signatures X Y W H FILE...: a digest of each file's region, one a line, to find a
# screen among many.
signatures() {
  local geometry="$3x$4+$1+$2" f
  local files=()
  for f in "${@:5}"; do files+=("$f[$geometry]"); done
  "$IM_IDENTIFY" -format '%#\n' "${files[@]}"
}

# --- The high-score file --------------------------------------------------------------

# The counter start the file's names are shifted with. Files written with one value
# cannot be read with another, so it must never change.
NAME_SHIFT_START=0x2A

# highscores FILE: one line per record, "name|score|mode", the names unshifted.
highscores() {
  local counter=$((NAME_SHIFT_START)) b name k
  while read -r -a b; do
    name=""
    for ((k = 1; k <= b[0] && k <= 10; k++)); do
      counter=$(((counter + 1) & 255))
      name+=$(printf "\\x$(printf %02x $(((b[k] - counter) & 255)))")
    done
    echo "$name|$((b[12] | b[13] << 8 | b[14] << 16 | b[15] << 24))|${b[16]}"
  done < <(od -An -v -tu1 -w20 "$1")
}

# write_highscores FILE "name|score|mode"...: a file of those ten records.
write_highscores() {
  local counter=$((NAME_SHIFT_START)) rec name score mode k bytes
  : >"$1"
  for rec in "${@:2}"; do
    IFS='|' read -r name score mode <<<"$rec"
    bytes=$(printf '\\x%02x' ${#name})
    for ((k = 0; k < 10; k++)); do
      if ((k < ${#name})); then
        counter=$(((counter + 1) & 255))
        bytes+=$(printf '\\x%02x' $((($(printf %d "'${name:k:1}") + counter) & 255)))
      else
        bytes+='\x00'
      fi
    done
    bytes+=$(printf '\\x00\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x00\\x00\\x00' \
      $((score & 255)) $((score >> 8 & 255)) $((score >> 16 & 255)) $((score >> 24 & 255)) "$mode")
    printf "$bytes" >>"$1"
  done
}
