#!/usr/bin/env bash
# Builds the Release tree and runs the mixed-drawing benchmark, installing
# python3-ezdxf (the drawings' generator) when it is missing.
#   bash bench/run_mixed.sh [bench_mixed options, e.g. --n 100000 --width 4096]
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/ensure_ezdxf.sh

build=${PLOTVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j6 --target bench_mixed plotvane_cli
exec "$build/bench/bench_mixed" "$@"
