#!/usr/bin/env bash
# The mixed drawing with dashes and pattern hatches (bench/make_patterned.py),
# converted end to end by the plotvane command: the time of each run and
# their median.
#   bash bench/run_patterned.sh [--n N] [--width W] [--runs R]
# defaults: 100000 entities, 1460 px, 5 runs. Needs python3-ezdxf (installed
# when missing, bench/ensure_ezdxf.sh); the drawing is generated once
# into build/bench-drawings/.
set -euo pipefail
cd "$(dirname "$0")/.."

n=100000 width=1460 runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --n) n=$2; shift 2 ;;
    --width) width=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--n N] [--width W] [--runs R]" >&2; exit 2 ;;
  esac
done

. bench/ensure_ezdxf.sh

build=${PLOTVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target plotvane_cli >/dev/null

dir="$build/bench-drawings"
mkdir -p "$dir"
dxf="$dir/patterned_$n.dxf"
if [ ! -f "$dxf" ]; then
  echo "generating $dxf ..."
  /usr/bin/python3 bench/make_patterned.py "$n" "$dxf.part"
  mv "$dxf.part" "$dxf"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
times=()
for ((i = 1; i <= runs; ++i)); do
  t0=$(date +%s.%N)
  "$build/plotvane" "$dxf" -o "$out/out.png" --width "$width"
  t1=$(date +%s.%N)
  t=$(echo "$t1 - $t0" | bc -l)
  times+=("$t")
  printf 'run %d: %.3f s\n' "$i" "$t"
done
median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
printf 'patterned %d entities at %d px: median of %d runs %.3f s\n' "$n" "$width" "$runs" "$median"
