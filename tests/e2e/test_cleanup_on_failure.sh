#!/usr/bin/env bash
# The helpers' own clean-up: a test that fails, with lib.sh alone or with probe_lib.sh
# too, still ends the programs it started, keeps its screenshots in e2e-artifacts/ and
# removes its folder under /tmp. No game runs here; a throwaway test does the failing.
BUILD=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

# failing_test NAME LIBS...: a test named NAME that sources LIBS, starts a helper
# program, takes a screenshot and fails; its output in NAME.out.
failing_test() {
  local name=$1 lib script=$E2E_DIR/$1.sh
  {
    echo 'BUILD=$1'
    for lib in "${@:2}"; do echo "source '$(dirname "$(realpath "$0")")/$lib'"; done
    echo 'sleep 300 & HELPER_PIDS+=($!); echo "helper $!"; echo "folder $E2E_DIR"'
    echo 'shot before; fail "on purpose"'
  } >"$script"
  rm -rf "$BUILD/e2e-artifacts/$name"
  local rc=0
  E2E_NAME=$name bash "$script" "$BUILD" >"$E2E_DIR/$name.out" 2>&1 || rc=$?
  ((rc == 1)) || fail "$name: exit code $rc, not 1: $(cat "$E2E_DIR/$name.out")"
}
# cleaned_up NAME: what the failed test NAME left: no helper, no folder, its screenshots.
cleaned_up() {
  local name=$1 out=$E2E_DIR/$1.out helper folder
  helper=$(sed -n 's/^helper //p' "$out")
  folder=$(sed -n 's/^folder //p' "$out")
  [[ -n $helper && -n $folder ]] || fail "$name did not start: $(cat "$out")"
  wait_for 5 bash -c "! kill -0 $helper" || { kill "$helper"; fail "$name left its helper $helper running"; }
  [[ ! -e $folder ]] || fail "$name left $folder behind"
  [[ -s $BUILD/e2e-artifacts/$name/before.png && -s $BUILD/e2e-artifacts/$name/failure.png ]] ||
    fail "$name kept no screenshots in $BUILD/e2e-artifacts/$name"
  grep -q "e2e $name: FAILED; screenshots kept in" "$out" || fail "$name did not say where its screenshots are: $(cat "$out")"
  rm -rf "$BUILD/e2e-artifacts/$name"
}

failing_test cleanup_lib lib.sh
cleaned_up cleanup_lib
failing_test cleanup_probe_lib lib.sh probe_lib.sh
cleaned_up cleanup_probe_lib
passed
