#!/usr/bin/env bash
# Builds the Debian package kvcps_<version>_<arch>.deb from a release build:
#   scripts/package.sh [BUILD_DIR]     (default: build-package)
# The package lands in BUILD_DIR/package/.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in cmake ninja cpack dpkg-deb gzip; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (scripts/setup.sh installs the build tools; dpkg-deb comes with dpkg)" >&2; exit 1; }
done

BUILD_DIR=${1:-build-package}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
nice cmake --build "$BUILD_DIR" --target kvcps kvcps-cli kvradiosim kvcps_stage kvcps_packaging_files
cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR/package"
ls -1 "$BUILD_DIR"/package/*.deb
