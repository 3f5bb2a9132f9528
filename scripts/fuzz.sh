#!/usr/bin/env bash
# Runs every libFuzzer target for a short fixed time on seed inputs: the
# regression files of tests/fuzz/regressions and the corpus drawings below
# 64 KB (when ../shared/corpus is there). An input that crashes a target, or
# runs it out of time or memory, is kept in build-fuzz/findings/ and fails
# the run: it belongs in tests/fuzz/regressions (named read-* when the file
# must read) once the fault is fixed.
# Usage: scripts/fuzz.sh [seconds per target]   (default $PLOTVANE_FUZZ_SECONDS or 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${PLOTVANE_FUZZ_SECONDS:-20}}"
jobs="${PLOTVANE_JOBS:-$(nproc)}"
corpus="${PV_CORPUS_DIR:-$(pwd)/../shared/corpus}"
dir=build-fuzz

echo "== fuzz: configure and build (clang)"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DPLOTVANE_FUZZ=ON -DPLOTVANE_BENCH=OFF >/dev/null
targets=(fuzz_dxf fuzz_dwg fuzz_dwg_nocrc fuzz_dwg_objects fuzz_dwg_convert fuzz_dwg_decompress)
cmake --build "$dir" -j"$jobs" --target "${targets[@]}" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dxf" "$work/dwg" "$dir/findings"
for f in tests/fuzz/regressions/*; do
  case "$f" in
    *.dxf) cp "$f" "$work/dxf/" ;;
    *) cp "$f" "$work/dwg/" ;;
  esac
done
if [ -d "$corpus" ]; then
  find "$corpus" -type f -iname '*.dxf' -size -64k -exec cp {} "$work/dxf/" \;
  find "$corpus" -type f -iname '*.dwg' -size -64k -exec cp {} "$work/dwg/" \;
fi

export PLOTVANE_FONT="${PLOTVANE_FONT:-/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf}"
export GALLIUM_DRIVER=llvmpipe
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for t in "${targets[@]}"; do
  if [ "$t" = fuzz_dxf ]; then seeds="$work/dxf" dict=tests/fuzz/dxf.dict; else seeds="$work/dwg" dict=tests/fuzz/dwg.dict; fi
  # New inputs go to a scratch folder; the seeds stay as they are.
  mkdir -p "$work/new-$t"
  if "$dir/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -dict="$dict" -artifact_prefix="$dir/findings/$t-" -print_final_stats=1 \
       "$work/new-$t" "$seeds" >"$work/$t.log" 2>&1; then
    echo "$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$') runs in ${seconds} s, no finding"
  else
    status=1
    echo "$t: FINDING (kept in $dir/findings/):"
    grep -E 'ERROR|SUMMARY|Test unit written' "$work/$t.log" | head -5 || tail -20 "$work/$t.log"
  fi
done
exit $status
