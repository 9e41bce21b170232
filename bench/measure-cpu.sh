#!/usr/bin/env bash
# CPU use of the real program under Xvfb, read from /proc/PID/stat (utime + stime), on
# the main menu, during play, and during a round-end sequence; plus start-up time and peak
# memory. Not part of the test suite's pass/fail: it prints figures.
#   bash bench/measure-cpu.sh [BUILD_DIR]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
cleanup() { kill "${game:-0}" "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

for n in $(seq 150 190); do [[ -e /tmp/.X11-unix/X$n ]] || break; done
Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n" SDL_AUDIODRIVER=dummy MRWUZZEL_NO_MESSAGE_BOX=1
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
# measure LABEL SECONDS: the share of one core used over the next SECONDS.
measure() {
  local t0 w0 t1 w1
  t0=$(ticks); w0=$(date +%s.%N)
  sleep "$2"
  t1=$(ticks); w1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v s="$w0" -v e="$w1" -v hz="$hz" -v l="$1" \
    'BEGIN { printf "%-28s %6.2f %% of a core over %.1f s\n", l, 100 * (b - a) / hz / (e - s), e - s }'
}
pixel() {
  import -window root -crop "1x1+$((260 + $1))+$((152 + $2))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p'
}
click() {
  xdotool mousemove $((260 + $1)) $((152 + $2)); sleep 0.1
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.2
}

cd "$work"
MRWUZZEL_TRACE_STARTUP=1 "$BUILD/mrwuzzel" 2>"$work/log" &
game=$!
for _ in $(seq 200); do xdotool search --name '^mr\. Wuzzel$' >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
grep -h "startup" "$work/log" || echo "start-up time: not traced"
xdotool mousemove 100 100
measure "main menu" 10

click 214 168  # neues Spiel
sleep 2
measure "play (leicht)" 10

click 383 31  # optionen
click 410 168  # Einstellungen
click 206 309  # extrem
click 430 214  # zurück
click 214 168  # neues Spiel: the ghosts hunt; wait for the banner
for _ in $(seq 600); do [[ "$(pixel 260 224)" == "000000" ]] && break; sleep 0.1; done
measure "round end (banner to reveal)" 5

echo "peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$game/status")"
