#!/usr/bin/env bash
# The speed benchmarks of the README's table, each a whole process timed from
# outside in pairs by bench/paired_runs.py (medians), next to the yardstick
# (bench/yardstick.cpp) where it does the same work:
#  - the 1,000,000-entity mixed drawing at 1460 and 8192 px, against the yardstick;
#  - 32 corpus DWG drawings with -j 8 against -j 1, the whole corpus with -j 15 against -j 1;
#  - a small drawing converted beside the 1,000,000-entity one (-j 2);
#  - the 10,000-entity drawing's peak memory; --info of the large drawing against its conversion;
#  - the cost of a pixel: a blank drawing (one short line) at 8192 px against 256 px, per pixel;
#  - -j 8 with the cores shared among the conversions' GL screens (the command's default) against
#    every screen with a rasterizer thread per core (LP_NUM_THREADS set to the core count);
#  - the heap the 1,000,000-entity drawing holds once read, per entity (bench_entity_memory).
#   bash bench/run_speed.sh
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/ensure_ezdxf.sh
build=${PLOTVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target plotvane_cli bench_yardstick bench_entity_memory >/dev/null
cli="$PWD/$build/plotvane"
pair="/usr/bin/python3 $PWD/bench/paired_runs.py"
yard="$PWD/$build/bench/bench_yardstick"
corpus="${PV_CORPUS_DIR:-$PWD/../shared/corpus}"
drawings="$PWD/$build/bench-drawings"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mkdir -p "$drawings"
for n in 10000 1000000; do
  [ -f "$drawings/big$n.dxf" ] || /usr/bin/python3 ../shared/bench/make_drawings.py big "$n" "$drawings/big$n.dxf"
done
export GALLIUM_DRIVER=llvmpipe
big="$drawings/big1000000.dxf"

for w in 1460 8192; do
  echo "== 1,000,000 entities at $w px: Plotvane (A) and the yardstick (B)"
  $pair -n 5 --timeout 600 --vs "$yard $big $out/y.png $w" -- "$cli" --width "$w" -o "$out/p.png" "$big" |
    grep -E 'wall|peak'
done

dwgs=()
for f in "$corpus"/dwg/*.dwg; do
  [ ${#dwgs[@]} -lt 32 ] && dwgs+=("$f")
done
echo "== ${#dwgs[@]} corpus DWG drawings: -j 8 (A) and -j 1 (B)"
$pair -n 5 --timeout 600 --vs "sh -c 'exec $cli -q -j 1 --output-dir $out/b ${dwgs[*]}'" -- \
  sh -c "exec $cli -q -j 8 --output-dir $out/a ${dwgs[*]}" | grep -E 'wall'
echo "== the whole corpus: -j 15 (A) and -j 1 (B)"
$pair -n 5 --timeout 600 --vs "sh -c 'exec $cli -q -j 1 --output-dir $out/b $corpus/dwg/* $corpus/dxf/*'" -- \
  sh -c "exec $cli -q -j 15 --output-dir $out/a $corpus/dwg/* $corpus/dxf/*" | grep -E 'wall'

echo "== a small drawing converted beside the 1,000,000-entity one (its own time, -v), and alone"
for i in 1 2 3; do
  "$cli" -v -j 2 --output-dir "$out/c" "$big" examples/sample.dxf 2>&1 | grep 'sample.dxf'
done
"$cli" -v -o "$out/s.png" examples/sample.dxf 2>&1 | grep 'sample.dxf'

echo "== 10,000 entities at 1460 px: peak memory"
$pair -n 5 -- "$cli" -o "$out/t.png" "$drawings/big10000.dxf" | grep -E 'wall|peak'
echo "== 1,000,000 entities: --info (A) and the conversion at 1460 px (B)"
$pair -n 5 --timeout 600 --vs "$cli -o $out/i.png $big" -- "$cli" --info "$big" | grep -E 'wall'

echo "== a blank drawing: 8192 px (A) against 256 px (B); ns per pixel from the medians"
blank="$out/blank.dxf"
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n' >"$blank"
$pair -n 7 --vs "$cli --width 256 -o $out/b.png $blank" -- "$cli" --width 8192 -o "$out/a.png" "$blank" |
  tee "$out/blank.txt" | grep -E 'wall|peak'
awk '/^wall/ {a = $4; b = $7} END {printf "ns per pixel: %.1f\n", (a - b) * 1e9 / (8192 * 8192 - 256 * 256)}' \
  "$out/blank.txt"

echo "== ${#dwgs[@]} corpus DWG drawings at -j 8: cores shared among the screens (A), a thread per core each (B)"
cores="$(nproc)"
$pair -n 5 --timeout 600 --vs "sh -c 'LP_NUM_THREADS=$cores exec $cli -q -j 8 --output-dir $out/b ${dwgs[*]}'" -- \
  sh -c "exec $cli -q -j 8 --output-dir $out/a ${dwgs[*]}" | grep -E 'cpu|wall'

echo "== the heap of the 1,000,000-entity drawing once read"
"$PWD/$build/bench/bench_entity_memory" "$big"
