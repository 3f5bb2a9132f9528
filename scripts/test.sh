#!/usr/bin/env bash
# Builds the Release and the ASan+UBSan configurations and runs every test in both
# (the Release suite's Web.BrowserPage builds the browser site first when
# emscripten is installed, and tests it in headless chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"
export GALLIUM_DRIVER=llvmpipe

status=0
for cfg in release asan; do
  dir="build-test-$cfg"
  extra=()
  if [ "$cfg" = asan ]; then
    extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOTVANE_SANITIZE=ON -DPLOTVANE_BENCH=OFF)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
  else
    extra=(-DCMAKE_BUILD_TYPE=Release)
  fi
  echo "== $cfg: configure and build"
  cmake -S . -B "$dir" "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  echo "== $cfg: tests"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure || status=1
done
# Conversions on several threads, under ThreadSanitizer. The off-screen GL
# driver is not instrumented: its reports are suppressed (scripts/tsan.supp).
echo "== tsan: configure and build"
cmake -S . -B build-test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOTVANE_TSAN=ON -DPLOTVANE_BENCH=OFF >/dev/null
cmake --build build-test-tsan -j"$jobs" --target plotvane_tests >/dev/null
echo "== tsan: tests"
TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=0 suppressions=$(pwd)/scripts/tsan.supp" \
  ctest --test-dir build-test-tsan -R '^Threads\.' --output-on-failure || status=1
# Every fuzz target for a short fixed time on the regression files and the
# small corpus drawings (scripts/fuzz.sh).
bash scripts/fuzz.sh || status=1
bash scripts/test-windows.sh build-test-release/plotvane || status=1
exit $status
