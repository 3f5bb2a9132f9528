#!/usr/bin/env bash
# Cross-builds Plotvane.dll and the Windows test programs with mingw-w64 and
# runs them under Wine: the GoogleTest program through ctest, the viewer-like
# host program (compared with the Linux image when a Linux plotvane command is
# given), and the real dialogs under xvfb-run.
#   bash scripts/test-windows.sh [path/to/linux/plotvane]
# PLOTVANE_NO_WINDOWS=1 skips it all.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${PLOTVANE_NO_WINDOWS:-0}" = 1 ]; then
  echo "== windows: skipped (PLOTVANE_NO_WINDOWS=1)"
  exit 0
fi
linux_cli="${1:-}"
dir=build-test-windows
jobs="$(nproc)"
status=0

echo "== windows: configure and build"
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j"$jobs" >/dev/null
dll="$dir/Plotvane.dll"

echo "== windows: exports and imports of Plotvane.dll"
dump="$(x86_64-w64-mingw32-objdump -p "$dll")"
exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump")"
for name in ReadDXF ReadDWG GetPlugInInfo ShowPlugInOptions; do
  if grep -qE "\] ${name}\$" <<<"$exports"; then echo "export $name"; else echo "MISSING export $name"; status=1; fi
done
system_dlls=" ADVAPI32.dll COMCTL32.dll GDI32.dll GLU32.dll KERNEL32.dll msvcrt.dll ole32.dll OPENGL32.dll SHELL32.dll USER32.dll VERSION.dll "
for imp in $(awk '/DLL Name:/ {print $3}' <<<"$dump"); do
  if [[ "$system_dlls" == *" $imp "* ]]; then echo "import $imp"; else echo "NON-SYSTEM import $imp"; status=1; fi
done

# One fresh prefix per run. The persistent server and wineboot get their
# standard streams redirected: wine's service processes inherit them, and a
# pipe they hold open would keep every caller waiting.
export WINEPREFIX="$PWD/$dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
echo "== windows: wine prefix"
( unset DISPLAY; wineserver -p </dev/null >/dev/null 2>&1; wine wineboot -i </dev/null >/dev/null 2>&1 )

echo "== windows: GoogleTest under wine"
( unset DISPLAY; ctest --test-dir "$dir" --output-on-failure ) || status=1

echo "== windows: host program"
shots="$PWD/$dir/screenshots"
mkdir -p "$shots"
host_args=("$PWD/$dll" "$PWD/examples/sample.dxf" --out "$shots")
if [ -d ../shared/corpus/dxf ]; then host_args+=(--corpus "$(cd ../shared/corpus/dxf && pwd)"); fi
if [ -n "$linux_cli" ] && [ -x "$linux_cli" ]; then
  # The same conversion on Linux: the host compares the two images.
  XDG_CONFIG_HOME="$PWD/$dir/xdg" GALLIUM_DRIVER=llvmpipe \
    "$linux_cli" examples/sample.dxf -o "$shots/sample_linux.bmp" --width 640 --height 480
  host_args+=(--reference "$shots/sample_linux.bmp")
fi
( unset DISPLAY; timeout 300 wine "$dir/plotvane_host.exe" "${host_args[@]}" 2>/dev/null ) || status=1
# A drawing with dimension texts: GDI's glyph outlines against FreeType's.
text_dxf=../shared/corpus/dxf/oscad_dim_all.dxf
if [ -n "$linux_cli" ] && [ -x "$linux_cli" ] && [ -f "$text_dxf" ]; then
  echo "== windows: host program on a drawing with text"
  XDG_CONFIG_HOME="$PWD/$dir/xdg" GALLIUM_DRIVER=llvmpipe \
    "$linux_cli" "$text_dxf" -o "$shots/text_linux.bmp" --width 640 --height 480
  ( unset DISPLAY; timeout 300 wine "$dir/plotvane_host.exe" "$PWD/$dll" "$(cd "$(dirname "$text_dxf")" && pwd)/$(basename "$text_dxf")" \
      --reference "$shots/text_linux.bmp" 2>/dev/null ) || status=1
fi

echo "== windows: dialogs under xvfb-run"
# Wine's desktop process keeps the display it was started with, so the
# prefix's processes are restarted inside the virtual display.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wineserver -p </dev/null >/dev/null 2>&1
  wine "$1" "$2" "$3" "$4" 2>/dev/null; rc=$?
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  exit $rc' dialogs "$dir/plotvane_dialogs.exe" "$PWD/$dll" "$PWD/examples/sample.dxf" "$shots" || status=1

exit $status
