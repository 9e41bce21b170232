#!/usr/bin/env bash
# The page in headless Chromium: run-browser-tests.sh BUILD_WEB_DIR NATIVE_BUILD_DIR.
# BUILD_WEB_DIR is the emscripten build (its site/ is served), NATIVE_BUILD_DIR the Linux
# build whose mrwuzzel-sim makes the references and replays the page's recordings.
# Exit 0 when all passed, 1 otherwise, 77 when there is no chromium to run them in. The
# last line: "web-tests: P passed, F failed, S skipped". WEB_TESTS_ONLY=REGEX runs the
# groups whose names match (desktop, touch, game, replay).
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 BUILD_WEB_DIR NATIVE_BUILD_DIR" >&2
  echo "web-tests: 0 passed, 1 failed, 0 skipped"
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
export CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
# Never a browser of puppeteer's own: Debian's is the one tested.
export PUPPETEER_SKIP_DOWNLOAD=1
if [[ ! -x $CHROMIUM ]]; then
  echo "web-tests: skipped: no chromium at $CHROMIUM (apt-get install chromium)"
  echo "web-tests: 0 passed, 0 failed, 1 skipped"
  exit 77
fi
if [[ ! -d $here/node_modules/puppeteer-core ]]; then
  echo "web-tests: puppeteer-core is not installed: npm ci --prefix tests/web --no-audit --no-fund" >&2
  echo "web-tests: 0 passed, 1 failed, 0 skipped"
  exit 1
fi
exec node "$here/browser-tests.mjs" "$1" "$2"
