#!/usr/bin/env bash
# Builds Release (build/bench) and runs every benchmark in bench/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
thornet_configure build/bench -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=OFF -DTHORNET_BENCH=ON
cmake --build build/bench -j "$(nproc)"
shopt -s nullglob
for b in build/bench/benchmarks/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    *_display) tests/support/with-xvfb.sh "$b" ;;
    *) "$b" ;;
  esac
done
