#!/usr/bin/env bash
# CPU use of the real program under Xvfb, read from /proc/PID/stat (utime + stime of all
# threads, and of the main thread alone), on the main menu, during play and during a
# round-end sequence; plus the start-up time the SDL backend traces and the peak
# resident memory. Not part of the test suite's pass/fail: it prints figures.
#   bash bench/measure-cpu.sh [BUILD_DIR]
# Needs Xvfb, xdotool, x11-utils (xdpyinfo) and imagemagick (import).
# /proc/PID/stat counts in clock ticks (usually 10 ms): over 10 s one tick is 0.1 % of
# a core, so ROUNDS=3 repeats each measurement for steadier figures.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROUNDS=${ROUNDS:-1}
hz=$(getconf CLK_TCK)
work=$(mktemp -d)

# The program first, and only once it is gone the X server: a program whose display
# dies under it must not be left behind.
cleanup() {
  if [[ -n "${game:-}" ]] && kill -0 "$game" 2>/dev/null; then
    kill "$game" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game" 2>/dev/null || true
  fi
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 150 190); do [[ -e /tmp/.X11-unix/X$n ]] || break; done
Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n" SDL_AUDIODRIVER=dummy MRWUZZEL_NO_MESSAGE_BOX=1
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
main_ticks() { awk '{print $14 + $15}' "/proc/$game/task/$game/stat"; }
# measure LABEL SECONDS: the share of one core used over the next SECONDS, by the
# whole program and by its main thread (the rest is SDL's audio thread).
measure() {
  local t0 m0 w0 t1 m1 w1
  t0=$(ticks); m0=$(main_ticks); w0=$(date +%s.%N)
  sleep "$2"
  t1=$(ticks); m1=$(main_ticks); w1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v ma="$m0" -v mb="$m1" -v s="$w0" -v e="$w1" -v hz="$hz" -v l="$1" \
    'BEGIN { printf "%-30s %6.2f %% of a core over %.1f s (main thread %.2f %%)\n", l,
             100 * (b - a) / hz / (e - s), e - s, 100 * (mb - ma) / hz / (e - s) }'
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

cd "$work"
MRWUZZEL_TRACE_STARTUP=1 "$BUILD/mrwuzzel" 2>"$work/log" &
game=$!
for _ in $(seq 200); do xdotool search --name '^mr\. Wuzzel$' >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
grep -h "startup" "$work/log" || echo "start-up time: not traced"
park
for _ in $(seq "$ROUNDS"); do measure "main menu" 10; done

click 214 168  # neues Spiel; the hero stands, the ghosts wander
park
sleep 2
for _ in $(seq "$ROUNDS"); do measure "play (leicht)" 10; done

click 383 31   # optionen
click 410 168  # Einstellungen
click 206 309  # extrem
click 430 214  # zurück
click 214 168  # neues Spiel: the ghosts hunt the standing hero; wait for the banner,
park           # whose black rectangle covers (260, 224) of the window
for _ in $(seq 600); do [[ "$(pixel 260 224)" == "000000" ]] && break; sleep 0.1; done
# Banner 3.1 s, shrink 1.1 s, wipe 1.3 s, reveal 1.3 s.
measure "round end (banner to reveal)" 6.5

echo "peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$game/status")"
