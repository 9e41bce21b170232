#!/usr/bin/env bash
# The Debian package as Debian's own checker sees it: cpack makes it into a folder of its
# own, and lintian (with its pedantic checks) may report nothing at the level of a
# warning or an error but malformed-contact: the project has no public address yet, so
# the Maintainer field stays a name without one until it has.
#   check-lintian.sh BUILD
# SOURCE_DATE_EPOCH, where set, dates the package's files (the test command sets it
# from the last commit); lintian's verdict does not depend on it.
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "check-lintian: $*" >&2; exit 1; }
command -v lintian >/dev/null || fail "lintian is not installed (apt-get install lintian)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || fail "cpack -G DEB failed: $(tail -5 "$out/cpack.log")"
debs=("$out"/mrwuzzel_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single mrwuzzel_*.deb"
# malformed-contact is an error to lintian, so its own verdict (--fail-on) cannot be
# used: the tags decide here. Its exit code then says only whether it ran (1: it failed,
# as does anything on stderr but root's warning).
rc=0
lintian --fail-on none --pedantic --display-info "${debs[0]}" >"$out/lintian.txt" 2>"$out/lintian.err" || rc=$?
((rc == 0)) || fail "lintian failed with exit code $rc: $(head -5 "$out/lintian.err")"
if grep -q -v -E '^(running with root privileges is not recommended!)?$' "$out/lintian.err"; then
  fail "lintian failed: $(head -5 "$out/lintian.err")"
fi
bad=$(grep -E '^[EW]: ' "$out/lintian.txt" | grep -v -E '^E: mrwuzzel: malformed-contact Maintainer ' || true)
[[ -z $bad ]] || fail "lintian on $(basename "${debs[0]}"):"$'\n'"$bad"
echo "check-lintian: $(basename "${debs[0]}"): no error or warning but malformed-contact"
grep -E '^[IP]: ' "$out/lintian.txt" || true
