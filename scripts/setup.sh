#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the GUI need (only the
# missing ones), then configures and builds into build/ (staging the
# installation tree in build/stage).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev qt6-base-dev qt6-serialport-dev
          libgl-dev xvfb xauth xdotool imagemagick fonts-wqy-microhei
          qt6-translations-l10n adwaita-icon-theme)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${KVCPS_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR"
