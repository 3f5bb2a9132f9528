#!/usr/bin/env bash
# Installs what is missing, builds Plotvane and renders the sample drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
PLOTVANE_NO_WINDOWS=1 bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLOTVANE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}" ./build/plotvane examples/sample.dxf -o sample.png
echo "Rendered examples/sample.dxf to $(pwd)/sample.png"
