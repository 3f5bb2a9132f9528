#!/usr/bin/env bash
# Builds the browser page: the core as WebAssembly (Debian's emscripten) and
# the site around it, written into $PLOTVANE_WEB_OUT (default build-web/site).
# Serve that folder with any static web server and open index.html.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
if ! command -v emcmake >/dev/null 2>&1; then
  echo "build-web: emscripten is not installed (package emscripten)" >&2
  exit 2
fi
out="${PLOTVANE_WEB_OUT:-$root/build-web/site}"
case "$out" in /*) ;; *) out="$root/$out" ;; esac
build="${PLOTVANE_WEB_BUILD:-$root/build-web/cmake}"
# Debian's emscripten runs its JavaScript tools with the machine's node,
# which may not look in Debian's folder of node modules (acorn) by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S web -B "$build" -DCMAKE_BUILD_TYPE=Release -DPV_WEB_OUT="$out" >/dev/null
cmake --build "$build" -j"${PLOTVANE_JOBS:-8}"
echo "build-web: the site is in $out"
