#!/usr/bin/env bash
# The command's cost per file: the drawing corpus converted as one batch
# (plotvane -j 1 FILES... -o DIR/) against a loop of single runs of the same
# files, run in pairs by bench/paired_runs.py; and the bare start of the process
# (plotvane --version) that every single run pays once.
#   bash bench/run_batch_overhead.sh [--runs N] [--corpus DIR]
# Needs a Release build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
corpus=../shared/corpus
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--corpus DIR]" >&2; exit 2 ;;
  esac
done
cli="$(pwd)/build/plotvane"
[ -x "$cli" ] || { echo "no $cli: build Release first" >&2; exit 1; }
pair="/usr/bin/python3 $(pwd)/bench/paired_runs.py"
files=("$corpus"/dxf/* "$corpus"/dwg/*)
[ -e "${files[0]}" ] || { echo "no corpus at $corpus" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
list="$out/files"
printf '%s\n' "${files[@]}" > "$list"
echo "== ${#files[@]} files of $corpus, one conversion at a time (-j 1), PNG at the default width"
# Both write every image into a folder of their own.
mkdir -p "$out/batch" "$out/loop"
cat > "$out/batch.sh" <<SCRIPT
xargs -d '\n' '$cli' -j 1 -q -o '$out/batch/' < '$list' >/dev/null 2>&1
exit 0
SCRIPT
cat > "$out/loop.sh" <<SCRIPT
while IFS= read -r f; do '$cli' -j 1 "\$f" -o '$out/loop/' >/dev/null 2>&1; done < '$list'
exit 0
SCRIPT
echo "-- one batch (A) against a loop of single runs (B)"
$pair -n "$runs" --timeout 900 --vs "sh $out/loop.sh" -- sh "$out/batch.sh" | sed 's/^/   /' || true
echo "-- the start of the process alone (plotvane --version)"
$pair -n "$runs" -- "$cli" --version | sed 's/^/   /' || true
