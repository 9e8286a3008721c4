#!/usr/bin/env bash
# Sets up, builds (build/release) and starts the game.
set -euo pipefail
source "$(dirname "$0")/common.sh"
thornet_configure build/release -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exe=build/release/bin/thornet
if [ ! -x "$exe" ]; then
  echo "build/release/bin/thornet was not built: see the build output above."
  exit 1
fi
cd build/release/bin
if [ -z "${DISPLAY:-}" ]; then
  echo "No display is set: starting Thornet under Xvfb."
  exec ../../../tests/support/with-xvfb.sh ./thornet
fi
exec ./thornet
