#!/usr/bin/env bash
# The browser build's figures: bash bench/web/measure-page.sh BUILD_WEB_DIR [SECONDS].
# Needs tests/web's npm packages (npm ci --prefix tests/web) and Debian's chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export CHROMIUM=${CHROMIUM:-/usr/bin/chromium} PUPPETEER_SKIP_DOWNLOAD=1
[[ -d $here/../../tests/web/node_modules/puppeteer-core ]] ||
  { echo "measure-page: npm ci --prefix tests/web --no-audit --no-fund first" >&2; exit 1; }
exec node "$here/measure-page.mjs" "${1:-build-web}" "${2:-10}"
