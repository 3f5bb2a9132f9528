#!/usr/bin/env bash
# The browser tests (web/test/browser-test.mjs): builds the site with
# emscripten when it is installed (scripts/build-web.sh, into
# PLOTVANE_WEB_OUT), then drives the page in headless chromium against the
# native command PLOTVANE_CLI. With /usr/bin/python3 and its ezdxf (package
# python3-ezdxf) it also times the 100,000-entity mixed drawing.
# Exits 77 (skipped), saying why, when emscripten, chromium, Node.js or
# puppeteer-core is missing and no built site is there.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
skip() {
  echo "browser tests skipped: $*"
  exit 77
}
: "${PLOTVANE_WEB_OUT:=$root/build-web/site}"
export PLOTVANE_WEB_OUT
mkdir -p "${PLOTVANE_WEB_OUT%/*}"
if command -v emcmake >/dev/null 2>&1; then
  bash scripts/build-web.sh >"${PLOTVANE_WEB_OUT%/*}/build-web.log" 2>&1 || {
    cat "${PLOTVANE_WEB_OUT%/*}/build-web.log"
    echo "the browser build failed"
    exit 1
  }
elif [ ! -f "$PLOTVANE_WEB_OUT/plotvane.wasm" ]; then
  skip "emscripten is not installed (package emscripten) and no site is built in $PLOTVANE_WEB_OUT"
fi
command -v node >/dev/null 2>&1 || skip "Node.js is not installed"
[ -d web/test/node_modules/puppeteer-core ] || skip "puppeteer-core is not installed (scripts/install-deps.sh)"
if [ -z "${PV_BENCH_DRAWING:-}" ] && /usr/bin/python3 -c 'import ezdxf' 2>/dev/null &&
   [ -f ../shared/bench/make_drawings.py ]; then
  PV_BENCH_DRAWING="${PLOTVANE_WEB_OUT%/*}/big100000.dxf"
  [ -f "$PV_BENCH_DRAWING" ] ||
    /usr/bin/python3 ../shared/bench/make_drawings.py big 100000 "$PV_BENCH_DRAWING" >/dev/null 2>&1 ||
    PV_BENCH_DRAWING=""
  export PV_BENCH_DRAWING
fi
cd web/test && exec node browser-test.mjs
