#!/usr/bin/env bash
# The Python module's benchmarks (bench/python_module.py) on the Release
# build: render() of the 100,000-entity mixed drawing against the command, 8
# Python threads over 32 corpus DWG drawings against plotvane -j 8 (the
# command's own thread benchmark of bench/run_speed.sh), and the latency of
# Ctrl-C during a long conversion.
#   bash bench/run_python.sh [--runs N] [--corpus DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=7
corpus=../shared/corpus
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--corpus DIR]" >&2; exit 2 ;;
  esac
done
. bench/ensure_ezdxf.sh
build=${PLOTVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target plotvane_cli plotvane_python >/dev/null
export PYTHONPATH="$(pwd)/$build/python" PLOTVANE_CLI="$(pwd)/$build/plotvane" GALLIUM_DRIVER=llvmpipe
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mixed=/tmp/plotvane_bench_100000.dxf
[ -f "$mixed" ] || /usr/bin/python3 ../shared/bench/make_drawings.py big 100000 "$mixed" >/dev/null
/usr/bin/python3 bench/python_module.py render "$mixed" --runs "$runs"
dwgs=()
for f in "$corpus"/dwg/*.dwg; do
  [ ${#dwgs[@]} -lt 32 ] && dwgs+=("$f")
done
/usr/bin/python3 bench/python_module.py threads "${dwgs[@]}" --runs "$runs"
# A slow drawing: 300,000 circles as wide as the 5000-pixel image.
/usr/bin/python3 - "$work/slow.dxf" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("0\nSECTION\n2\nENTITIES\n")
    for i in range(300000):
        f.write("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n%g\n" % (1000 + i * 0.01))
    f.write("0\nENDSEC\n0\nEOF\n")
PY
/usr/bin/python3 bench/python_module.py interrupt "$work/slow.dxf"
