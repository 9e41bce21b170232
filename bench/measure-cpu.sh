#!/usr/bin/env bash
# CPU use and wake-ups of the real program under Xvfb and openbox, on the main menu,
# during play and during a round-end sequence; the start-up time to the first painted
# window; the peak resident memory. Not part of the test suite's pass/fail: it prints
# figures, the median of ROUNDS runs (3 unless set), each run a fresh program.
#   bash bench/measure-cpu.sh [BUILD_DIR ...]
# Several builds (say, before and after a change) are measured in turn within each
# round, so a load that comes and goes falls on all of them alike, and printed side by
# side. The audio driver is SDL's default one (AUDIO=dummy sets the dummy driver).
# RECORD=1 measures every build also with --record FILE, right after its plain run in
# each round, and adds rows with what recording costs (the recorded run's figure minus
# the plain run's of the same round, the median over the rounds). XVFB_DISPLAY=N takes
# display :N instead of the first free one from :150 on.
# Needs Xvfb, openbox (left out if missing), xdotool, x11-utils (xdpyinfo) and
# imagemagick (import).
#
# CPU: the nanoseconds every thread of the process ran (/proc/PID/task/*/schedstat,
# field 1). Wake-ups: the times a thread went to sleep of its own accord and so had to
# be woken again (voluntary_ctxt_switches in /proc/PID/task/*/status). Both are summed
# over the threads, sampled every 0.2 s, so a thread that ends (the audio device closing)
# loses at most its last 0.2 s.
set -euo pipefail
[[ $# -gt 0 ]] || set -- build
BUILDS=()
for b in "$@"; do BUILDS+=("$(cd "$b" && pwd)"); done
# What is measured: each build, and with RECORD=1 each build recording (RECORDS[i] = 1).
COLUMNS_=() RECORDS=()
for b in "${BUILDS[@]}"; do
  COLUMNS_+=("$b") RECORDS+=(0)
  if [[ "${RECORD:-0}" == 1 ]]; then COLUMNS_+=("$b") RECORDS+=(1); fi
done
ROUNDS=${ROUNDS:-3}
SECONDS_EACH=${SECONDS_EACH:-10}
work=$(mktemp -d)
game="" xvfb="" wm=""

# The program first, and only once it is gone the X server: a program whose display
# dies under it must not be left behind.
stop_game() {
  if [[ -n "$game" ]] && kill -0 "$game" 2>/dev/null; then
    kill "$game" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game" 2>/dev/null || true
  fi
  game=""
}
cleanup() {
  stop_game
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -n "${XVFB_DISPLAY:-}" ]]; then
  n=$XVFB_DISPLAY
else
  for n in $(seq 150 190); do [[ -e /tmp/.X11-unix/X$n ]] || break; done
fi
Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n" MRWUZZEL_NO_MESSAGE_BOX=1
[[ "${AUDIO:-}" == dummy ]] && export SDL_AUDIODRIVER=dummy
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
fi

# One line per thread: TID RUN_NS VOLUNTARY_SWITCHES.
sample() {
  local t run rest vol
  for t in /proc/"$game"/task/*; do
    read -r run rest <"$t/schedstat" 2>/dev/null || continue
    vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null) || continue
    echo "${t##*/} $run ${vol:-0}"
  done
}
# measure NAME SECONDS: appends "NAME CPU_PERCENT WAKEUPS_PER_SECOND" to $work/figures.$build.
measure() {
  local end prev cur w0 w1
  prev="$work/prev" cur="$work/cur"
  : >"$work/acc"
  sample >"$prev"
  w0=$(date +%s.%N)
  end=$(awk -v s="$w0" -v d="$2" 'BEGIN { printf "%.3f", s + d }')
  while awk -v e="$end" -v n="$(date +%s.%N)" 'BEGIN { exit !(n < e) }'; do
    sleep 0.2
    sample >"$cur"
    # Per thread the growth since the last sample; a thread that is new counts from 0.
    awk 'NR == FNR { run[$1] = $2; vol[$1] = $3; next }
         { r = ($1 in run) ? $2 - run[$1] : 0; v = ($1 in vol) ? $3 - vol[$1] : 0; print r, v }' \
      "$prev" "$cur" >>"$work/acc"
    mv "$cur" "$prev"
  done
  w1=$(date +%s.%N)
  awk -v s="$w0" -v e="$w1" -v l="$1" '{ r += $1; v += $2 }
       END { printf "%s %.3f %.1f\n", l, 100 * r / 1e9 / (e - s), v / (e - s) }' "$work/acc" \
    >>"$work/figures.$build_index"
}
# Window coordinates: the window opens at (260, 152) of the screen.
pixel() {
  import -window root -crop "1x1+$((260 + $1))+$((152 + $2))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p'
}
click() {
  xdotool mousemove $((260 + $1)) $((152 + $2)); sleep 0.1
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.2
}
# The cursor away from the window, so no hover highlight changes while we measure.
park() { xdotool mousemove 100 100; sleep 0.3; }

run_once() {
  local bin=$1 record=$2 args=()
  cd "$work"
  rm -f HIGHSCORE.DAT rec.wuzrec
  [[ "$record" == 1 ]] && args=(--record "$work/rec.wuzrec")
  MRWUZZEL_TRACE_STARTUP=1 "$bin" "${args[@]}" 2>"$work/log" &
  game=$!
  for _ in $(seq 200); do grep -q "startup" "$work/log" 2>/dev/null && break; sleep 0.05; done
  sed -n 's/.*startup \([0-9.]*\) ms from process start.*/startup \1/p' "$work/log" >>"$work/figures.$build_index"
  sleep 1
  park
  measure menu "$SECONDS_EACH"

  click 214 168  # neues Spiel; the hero stands, the ghosts wander
  park
  sleep 2
  measure play "$SECONDS_EACH"

  click 383 31   # optionen
  click 410 168  # Einstellungen
  click 206 309  # extrem
  click 430 214  # zurück
  click 214 168  # neues Spiel: the ghosts hunt the standing hero; wait for the banner,
  park           # whose black rectangle covers (260, 224) of the window
  for _ in $(seq 600); do [[ "$(pixel 260 224)" == "000000" ]] && break; sleep 0.1; done
  # Banner 3.1 s, shrink 1.1 s, wipe 1.3 s, reveal 1.3 s.
  measure round_end 6.5

  echo "rss $(awk '/VmHWM/ {print $2 / 1024}' "/proc/$game/status")" >>"$work/figures.$build_index"
  # Whether the window's pixels go to the server through shared memory (MIT-SHM).
  if grep -q "SYSV" "/proc/$game/maps"; then echo "shm 1"; else echo "shm 0"; fi >>"$work/figures.$build_index"
  grep -v "startup" "$work/log" | sort -u | sed "s|^|  [$(basename "$(dirname "$bin")")] |" >&2 || true
  stop_game
  # The recording as the program left it when stopped (TERM: it completes the file).
  if [[ "$record" == 1 ]]; then
    echo "recording $(stat -c %s "$work/rec.wuzrec" 2>/dev/null || echo 0)" >>"$work/figures.$build_index"
  fi
}

label() { echo "$(basename "$(dirname "$1")")/$(basename "$1")${2:+$([[ $2 == 1 ]] && echo " --record")}"; }
for r in $(seq "$ROUNDS"); do
  for i in "${!COLUMNS_[@]}"; do
    build_index=$i
    echo "round $r: $(label "${COLUMNS_[$i]}" "${RECORDS[$i]}") (load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    run_once "${COLUMNS_[$i]}/mrwuzzel" "${RECORDS[$i]}"
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { awk -v k="$2" -v c="$3" '$1 == k { print $c }' "$work/figures.$1" | median; }
range() { awk -v k="$2" -v c="$3" '$1 == k { print $c }' "$work/figures.$1" | sort -g | paste -sd/ -; }

echo
echo "Medians of $ROUNDS runs (each run's figures after the slash-separated list), Xvfb${wm:+ + openbox}, audio driver ${SDL_AUDIODRIVER:-default}, load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
printf "%-34s" "measurement"
for i in "${!COLUMNS_[@]}"; do printf " | %-28s" "$(label "${COLUMNS_[$i]}" "${RECORDS[$i]}")"; done
echo
row() {
  printf "%-34s" "$1"
  for i in "${!COLUMNS_[@]}"; do printf " | %-28s" "$(field "$i" "$2" "$3") ($(range "$i" "$2" "$3"))"; done
  echo
}
# The recorded column's figure minus the plain one's, round by round: the median and
# every round's difference (the plain column shows nothing).
differences() {
  paste <(awk -v k="$2" -v c="$3" '$1 == k { print $c }' "$work/figures.$(($1 - 1))") \
        <(awk -v k="$2" -v c="$3" '$1 == k { print $c }' "$work/figures.$1") |
    awk '{ printf "%.3f\n", $2 - $1 }'
}
diff_row() {
  printf "%-34s" "$1"
  for i in "${!COLUMNS_[@]}"; do
    if [[ "${RECORDS[$i]}" == 1 ]]; then
      printf " | %-28s" "$(differences "$i" "$2" "$3" | median) ($(differences "$i" "$2" "$3" | sort -g | paste -sd/ -))"
    else
      printf " | %-28s" ""
    fi
  done
  echo
}
row "start-up to first present, ms" startup 2
row "main menu, % of a core" menu 2
row "main menu, wake-ups/s" menu 3
row "play, % of a core" play 2
row "play, wake-ups/s" play 3
row "round end, % of a core" round_end 2
row "round end, wake-ups/s" round_end 3
row "peak resident memory, MB" rss 2
row "window pixels in MIT-SHM (1 yes)" shm 2
if [[ "${RECORD:-0}" == 1 ]]; then
  row "recording at the end, bytes" recording 2
  diff_row "recording adds: menu, points" menu 2
  diff_row "recording adds: play, points" play 2
  diff_row "recording adds: play, wake-ups/s" play 3
  diff_row "recording adds: round end, points" round_end 2
fi
