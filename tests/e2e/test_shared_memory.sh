#!/usr/bin/env bash
# The window's shared memory never outlives the game: while it runs, every segment it
# made is already marked for removal, and a kill at the worst moment (while the X server
# is asked to attach a segment) leaves none behind; nor does a kill of the running game.
BUILD=$1
source "$(dirname "$0")/lib.sh"
e2e_requires linux "the SDL backend's X shared memory, watched through an LD_PRELOAD library"

# segments PID: "shmid perms" of each segment the process made, one a line.
segments() { awk -v pid="$1" 'NR > 1 && $5 == pid { print $2, $3 }' /proc/sysvipc/shm; }
# Perms carry the kernel's mark for removal (SHM_DEST, octal 1000).
all_marked() {
  local id perms
  while read -r id perms; do
    (((8#$perms & 8#1000) != 0)) || return 1
  done < <(segments "$1")
}

# no_segments_left PID WHEN: fails (removing what was left, which would stay until the
# machine restarts) if the process left segments behind.
no_segments_left() {
  local left id perms
  left=$(segments "$1")
  [[ -z $left ]] && return 0
  while read -r id perms; do ipcrm -m "$id" 2>/dev/null || true; done <<<"$left"
  fail "$2 left shared memory behind: $left"
}

# Killed as it attaches the segment: nothing is left.
(cd "$E2E_DIR" && LD_PRELOAD="$BUILD/libshm_attach_kill.so" exec "$BUILD/mrwuzzel" >"$E2E_DIR/game.log" 2>&1) &
pid=$!
wait "$pid" && rc=0 || rc=$?
((rc == 128 + 9)) || fail "the game was not killed at the attach (exit code $rc): $(cat "$E2E_DIR/game.log")"
no_segments_left "$pid" "a kill at the attach"

# Running: its segments are marked; killed, none is left.
start_game
pid=$GAME_PID
[[ -n $(segments "$pid") ]] || fail "the game shows its window without shared memory"
all_marked "$pid" || fail "segments not marked for removal: $(segments "$pid")"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
GAME_PID=""
no_segments_left "$pid" "a killed game"
passed
