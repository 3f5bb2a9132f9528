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
# The browser build (scripts/build-web.sh) and its tests in headless chromium.
if [ "${PLOTVANE_NO_WEB:-0}" != 1 ]; then
  packages+=(emscripten libstb-dev chromium)
  # Node.js may come from elsewhere than Debian; Debian's only when none is there.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The browser tests' driver, as web/test/package-lock.json pins it (it
# downloads no browser: the tests use Debian's chromium).
if [ "${PLOTVANE_NO_WEB:-0}" != 1 ] && command -v npm >/dev/null 2>&1; then
  web_test="$(dirname "$0")/../web/test"
  if [ ! -d "$web_test/node_modules/puppeteer-core" ]; then
    (cd "$web_test" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) \
      || echo "puppeteer-core could not be installed: the browser tests will skip"
  fi
fi
