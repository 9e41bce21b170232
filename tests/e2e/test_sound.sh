#!/usr/bin/env bash
# The one voice of the SDL backend (keys_probe --sound queues silent waves): a new wave
# replaces the one playing instead of queueing behind it, other formats are converted,
# a broken wave is silence and no failure, the same memory holding a new wave is not
# mistaken for the old one, and without any usable audio driver there is still a
# (silent) device.
set -euo pipefail
BUILD=$(realpath "$1")
# The Linux build's test only (the skip as lib.sh's e2e_requires says it).
[[ -z ${E2E_WINE_EXE:-} ]] || { echo "e2e test_sound: skipped on windows: keys_probe plays through the SDL backend's voice"; exit 77; }
PROBE=$BUILD/keys_probe
[[ -x $PROBE ]] || { echo "e2e test_sound: $PROBE is not built" >&2; exit 1; }
fail() { echo "e2e test_sound: $*" >&2; exit 1; }

# The device may take up to 5000 bytes (about 450 ms) between a request and the look
# at the queue; a wave queued behind the last one would add 10000 or more.
# Step, fewest bytes, most bytes.
expected=(
  "first 15000 20000"      # 20000 samples, 8-bit mono 11025 Hz: as they are
  "second 5000 10000"      # 10000 samples: the first one is gone
  "converted 15000 20010"  # 40000 frames of 16-bit stereo at 22050 Hz
  "broken 0 0"             # not a WAVE: nothing plays, the last one stops
  "again 15000 20000"
  "stopped 0 0"
  "rewritten 5000 10000"   # the first wave's memory now holds 20000 samples at 22050 Hz
)

for driver in dummy no-such-driver; do
  out=$(SDL_AUDIODRIVER=$driver "$PROBE" --sound 2>/dev/null) ||
    fail "keys_probe --sound failed with SDL_AUDIODRIVER=$driver"
  grep -qx "sound device yes" <<<"$out" || fail "no audio device with SDL_AUDIODRIVER=$driver: $out"
  for row in "${expected[@]}"; do
    set -- $row
    got=$(sed -n "s/^sound $1 //p" <<<"$out")
    [[ -n $got ]] && ((got >= $2 && got <= $3)) ||
      fail "with SDL_AUDIODRIVER=$driver, after '$1' ${got:-no} bytes were queued, not $2..$3"
  done
done
echo "e2e test_sound: passed"
