#!/usr/bin/env bash
# The real program's command line, without a display: --help and --version on stdout
# with exit code 0, and a bad command line as one line and the usage on stderr with
# exit code 2. None of them may open a window or write a file.
#   check-command-line.sh PROGRAM VERSION
set -euo pipefail
program=$1 version=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "check-command-line: $*" >&2; exit 1; }
cd "$dir"
export -n DISPLAY

# run ARGS...: the exit code in rc, the output in out and err.
run() {
  rc=0
  "$program" "$@" >"$dir/out" 2>"$dir/err" || rc=$?
  out=$(<"$dir/out") err=$(<"$dir/err")
}

run --help
[[ $rc == 0 && -z $err ]] || fail "--help: exit code $rc, stderr: $err"
[[ $out == "Usage: mrwuzzel [OPTION]..."* ]] || fail "--help shows: $out"
usage=$out
run -h
[[ $rc == 0 && -z $err && $out == "$usage" ]] || fail "-h: exit code $rc, not the usage of --help: $out $err"
run --version
[[ $rc == 0 && -z $err && $out == "mrwuzzel (mr. Wuzzel) $version" ]] || fail "--version: exit code $rc, shows: $out $err"

while IFS='|' read -r args line; do
  read -ra argv <<<"$args"
  run "${argv[@]}"
  [[ $rc == 2 ]] || fail "$args: exit code $rc, not 2"
  [[ -z $out ]] || fail "$args: wrote to stdout: $out"
  [[ $(head -1 "$dir/err") == "$line" ]] || fail "$args: the first line is '$(head -1 "$dir/err")', not '$line'"
  [[ $(tail -n +2 "$dir/err") == "$usage" ]] || fail "$args: the usage does not follow the line"
done <<'EOF_CASES'
--bogus|mrwuzzel: unknown option '--bogus'
--scale 9|mrwuzzel: option '--scale' takes a whole number from 1 to 4, not '9'
--scale|mrwuzzel: option '--scale' needs a value (1 to 4)
--data-dir|mrwuzzel: option '--data-dir' needs a folder
somefile|mrwuzzel: unexpected argument 'somefile' (the game takes no files)
EOF_CASES
[[ -z $(ls -A "$dir" | grep -vx 'out\|err') ]] || fail "files were written: $(ls -A "$dir")"
echo "check-command-line: --help, --version and bad command lines behave"
