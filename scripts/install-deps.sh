#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libosmesa6-dev libosmesa6 libglu1-mesa-dev mesa-common-dev libgl1-mesa-dri
  libpng-dev libfreetype-dev libfontconfig-dev libcairo2-dev
  libjpeg62-turbo-dev libtiff-dev libwebp-dev
  fonts-liberation2 fonts-dejavu-core fonts-droid-fallback hershey-fonts-data
  libgtest-dev googletest libcli11-dev poppler-utils lintian
  clang
  python3-dev python3-numpy python3-pil
)
# Windows cross build and running it under Wine.
if [ "${PLOTVANE_NO_WINDOWS:-0}" != 1 ]; then
  packages+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
             wine wine64 xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
