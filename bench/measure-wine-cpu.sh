#!/usr/bin/env bash
# CPU use and wake-ups of the Windows build under Wine, on the main menu and during
# play, with the wineserver beside it; Notepad under the same Wine as the floor of what
# any idle Wine program costs; and the Linux build in the same X server for the play
# figure to compare with. Not part of the test suite's pass/fail: it prints figures, the
# median of ROUNDS runs (3 unless set), each run a fresh program with a fresh wineserver.
#   bash bench/measure-wine-cpu.sh [WINDOWS_BUILD_DIR ...]
# Each Windows build folder holds mrwuzzel.exe (build-win unless named); several
# (before and after a change) are measured in turn within each round and printed side
# by side. LINUX_BUILD names the Linux build (build unless set; left out if it has no
# mrwuzzel). The figures are taken as in bench/measure-cpu.sh: CPU from
# /proc/PID/task/*/schedstat, wake-ups from voluntary_ctxt_switches, both summed over the
# threads and sampled every 0.2 s. Needs Xvfb, wine, xdotool and x11-utils (xdpyinfo).
# Runs in a Wine prefix of its own, made once (about 10 s) and removed at the end.
set -euo pipefail
[[ $# -gt 0 ]] || set -- build-win
BUILDS=()
for b in "$@"; do
  [[ -f "$b/mrwuzzel.exe" ]] || { echo "measure-wine-cpu: no mrwuzzel.exe in $b" >&2; exit 2; }
  BUILDS+=("$(cd "$b" && pwd)")
done
LINUX_BUILD=${LINUX_BUILD:-build}
linux=""
[[ -x "$LINUX_BUILD/mrwuzzel" ]] && linux="$(cd "$LINUX_BUILD" && pwd)/mrwuzzel"
ROUNDS=${ROUNDS:-3}
SECONDS_EACH=${SECONDS_EACH:-10}
work=$(mktemp -d)
xvfb="" starter=""
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" MRWUZZEL_NO_MESSAGE_BOX=1
WINEPREFIX=$(mktemp -d /tmp/mrwuzzel-bench-wine-XXXXXX)

# Everything of our prefix ends with its wineserver; the X server goes last.
stop_wine() {
  [[ -n "$starter" ]] && kill "$starter" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [[ -n "$starter" ]] && wait "$starter" 2>/dev/null || true
  starter=""
}
cleanup() {
  stop_wine
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work" "$WINEPREFIX"
}
trap cleanup EXIT

for n in $(seq 150 190); do [[ -e /tmp/.X11-unix/X$n ]] || break; done
Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wineboot -i >/dev/null 2>&1
wineserver -w

# The process of our prefix whose name is $1 (Wine names its processes after the
# program; the server is wineserver or wineserver64); empty when there is none.
pid_of() {
  local p
  for p in $(pgrep -x "$1" 2>/dev/null; [[ $1 == wineserver ]] && pgrep -x wineserver64 2>/dev/null); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return
    fi
  done
}
wait_pid_of() {
  local p=""
  for _ in $(seq 300); do p=$(pid_of "$1"); [[ -n "$p" ]] && break; sleep 0.1; done
  echo "$p"
}
wait_window() {
  for _ in $(seq 300); do xdotool search --name "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "measure-wine-cpu: no window named $1" >&2
  return 1
}

# One line per thread of every process named: LABEL:TID RUN_NS VOLUNTARY_SWITCHES.
sample() {
  local label pid t run rest vol
  while [[ $# -gt 0 ]]; do
    label=$1 pid=$2
    shift 2
    for t in /proc/"$pid"/task/*; do
      read -r run rest <"$t/schedstat" 2>/dev/null || continue
      vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null) || continue
      echo "$label:${t##*/} $run ${vol:-0}"
    done
  done
}
# measure PHASE SECONDS LABEL PID [LABEL PID ...]: appends "LABEL.PHASE CPU_PERCENT
# WAKEUPS_PER_SECOND" per process to $work/figures.$index.
measure() {
  local phase=$1 secs=$2 prev="$work/prev" cur="$work/cur" w0 w1 end
  shift 2
  : >"$work/acc"
  sample "$@" >"$prev"
  w0=$(date +%s.%N)
  end=$(awk -v s="$w0" -v d="$secs" 'BEGIN { printf "%.3f", s + d }')
  while awk -v e="$end" -v n="$(date +%s.%N)" 'BEGIN { exit !(n < e) }'; do
    sleep 0.2
    sample "$@" >"$cur"
    awk 'NR == FNR { run[$1] = $2; vol[$1] = $3; next }
         { r = ($1 in run) ? $2 - run[$1] : 0; v = ($1 in vol) ? $3 - vol[$1] : 0
           split($1, k, ":"); print k[1], r, v }' "$prev" "$cur" >>"$work/acc"
    mv "$cur" "$prev"
  done
  w1=$(date +%s.%N)
  awk -v s="$w0" -v e="$w1" -v p="$phase" '{ r[$1] += $2; v[$1] += $3 }
       END { for (l in r) printf "%s.%s %.3f %.1f\n", l, p, 100 * r[l] / 1e9 / (e - s), v[l] / (e - s) }' \
    "$work/acc" >>"$work/figures.$index"
}
# Window coordinates: the window opens at (260, 152) of the screen.
click() {
  xdotool mousemove $((260 + $1)) $((152 + $2)); sleep 0.1
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.2
}
# The cursor away from the window, so no hover highlight changes while we measure.
park() { xdotool mousemove 100 100; sleep 0.3; }

run_game() {  # EXE: the main menu, then play ("neues Spiel", the hero standing)
  cd "$work"
  rm -f HIGHSCORE.DAT
  wine "$1" >/dev/null 2>&1 &
  starter=$!
  wait_window '^mr\. Wuzzel$'
  local game server
  game=$(wait_pid_of mrwuzzel.exe)
  server=$(wait_pid_of wineserver)
  [[ -n "$game" && -n "$server" ]] || { echo "measure-wine-cpu: cannot find the processes" >&2; exit 1; }
  sleep 2  # Wine's own start-up (explorer, services) settles
  park
  measure menu "$SECONDS_EACH" game "$game" server "$server"
  click 214 168
  park
  sleep 2
  measure play "$SECONDS_EACH" game "$game" server "$server"
  stop_wine
}
run_notepad() {
  cd "$work"
  wine notepad >/dev/null 2>&1 &
  starter=$!
  wait_window 'Notepad'
  local pad server
  pad=$(wait_pid_of notepad.exe)
  server=$(wait_pid_of wineserver)
  [[ -n "$pad" && -n "$server" ]] || { echo "measure-wine-cpu: cannot find Notepad" >&2; exit 1; }
  sleep 2
  park
  measure idle "$SECONDS_EACH" notepad "$pad" server "$server"
  stop_wine
}
run_linux() {
  cd "$work"
  rm -f HIGHSCORE.DAT
  "$linux" >/dev/null 2>&1 &
  local game=$!
  wait_window '^mr\. Wuzzel$'
  sleep 1
  park
  measure menu "$SECONDS_EACH" game "$game"
  click 214 168
  park
  sleep 2
  measure play "$SECONDS_EACH" game "$game"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
}

for r in $(seq "$ROUNDS"); do
  for i in "${!BUILDS[@]}"; do
    index=$i
    echo "round $r: ${BUILDS[$i]} (load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    run_game "${BUILDS[$i]}/mrwuzzel.exe"
  done
  index=notepad
  echo "round $r: Notepad" >&2
  run_notepad
  if [[ -n "$linux" ]]; then
    index=linux
    echo "round $r: $linux" >&2
    run_linux
  fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { [[ -f "$work/figures.$1" ]] || { echo -; return; }; awk -v k="$2" -v c="$3" '$1 == k { print $c }' "$work/figures.$1" | median; }
range() { [[ -f "$work/figures.$1" ]] || return 0; awk -v k="$2" -v c="$3" '$1 == k { print $c }' "$work/figures.$1" | sort -g | paste -sd/ -; }
cell() { printf " | %-26s" "$(field "$1" "$2" "$3") ($(range "$1" "$2" "$3"))"; }

echo
echo "Medians of $ROUNDS runs (each run's figures in brackets), $(wine --version 2>/dev/null), Xvfb without a window manager, $SECONDS_EACH s each, load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
printf "%-40s" "measurement"
for b in "${BUILDS[@]}"; do printf " | %-26s" "$(basename "$(dirname "$b")")/$(basename "$b")"; done
echo
row() {
  printf "%-40s" "$1"
  for i in "${!BUILDS[@]}"; do cell "$i" "$2" "$3"; done
  echo
}
row "main menu: mrwuzzel.exe, % of a core" game.menu 2
row "main menu: mrwuzzel.exe, wake-ups/s" game.menu 3
row "main menu: wineserver, % of a core" server.menu 2
row "main menu: wineserver, wake-ups/s" server.menu 3
row "play: mrwuzzel.exe, % of a core" game.play 2
row "play: mrwuzzel.exe, wake-ups/s" game.play 3
row "play: wineserver, % of a core" server.play 2
row "play: wineserver, wake-ups/s" server.play 3
echo
printf "%-40s" "Notepad, idle: notepad.exe, % of a core"; cell notepad notepad.idle 2; echo
printf "%-40s" "Notepad, idle: notepad.exe, wake-ups/s"; cell notepad notepad.idle 3; echo
printf "%-40s" "Notepad, idle: wineserver, % of a core"; cell notepad server.idle 2; echo
printf "%-40s" "Notepad, idle: wineserver, wake-ups/s"; cell notepad server.idle 3; echo
if [[ -n "$linux" ]]; then
  printf "%-40s" "Linux build: main menu, % of a core"; cell linux game.menu 2; echo
  printf "%-40s" "Linux build: main menu, wake-ups/s"; cell linux game.menu 3; echo
  printf "%-40s" "Linux build: play, % of a core"; cell linux game.play 2; echo
  printf "%-40s" "Linux build: play, wake-ups/s"; cell linux game.play 3; echo
fi
