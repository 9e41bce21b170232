#!/usr/bin/env bash
# Installs what building, playing and testing mr. Wuzzel needs on Debian 12. Run it as
# root, or as a user who may use sudo: it asks for it only when something is missing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  g++ cmake make pkg-config
  libsdl2-dev libx11-dev libxi-dev libxext-dev libxrender-dev libfreetype-dev libfontconfig-dev libpng-dev
  zlib1g-dev
  fonts-dejavu-core fonts-comic-neue fonts-liberation2
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick openbox weston xwayland
  clang libclang-rt-14-dev
  appstream desktop-file-utils dpkg-dev groff-base man-db lintian
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
  gettext locales stress-ng
  emscripten chromium fonttools
)
# node 20 and npm come from the machine (Debian's npm would replace them); the browser
# tests need them.
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "install-deps: $tool is missing: install node 20 with npm" >&2; exit 1; }
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The German messages' test needs a German locale; generated once, as root.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root=()
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
# The browser tests' packages, at the versions their lock file pins; again when the lock
# file changed since (npm keeps its own copy of what it installed in node_modules).
web=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/web" && pwd)
if [[ -f $web/package-lock.json ]] &&
   { [[ ! -f $web/node_modules/.package-lock.json ]] ||
     [[ $web/package-lock.json -nt $web/node_modules/.package-lock.json ]]; }; then
  npm ci --prefix "$web" --no-audit --no-fund
fi
