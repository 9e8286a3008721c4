#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for the given number of
# seconds (default 60). A finding stops the script with a non-zero status and leaves the
# input in build/fuzz/findings/.
seconds=${1:-60}
set -euo pipefail
source "$(dirname "$0")/common.sh"
CC=clang CXX=clang++ thornet_configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DTHORNET_FUZZ=ON \
  -DTHORNET_TESTS=OFF
cmake --build build/fuzz -j "$(nproc)" --target fuzzers
shopt -s nullglob
targets=(build/fuzz/fuzzers/*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets yet"
  exit 0
fi
mkdir -p build/fuzz/findings
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  echo "-- $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="build/fuzz/findings/$name-" "$corpus" "${seeds[@]}" 2>build/fuzz/$name.log \
    || { tail -n 40 "build/fuzz/$name.log"; echo "fuzz target $name found a failure"; exit 1; }
done
echo "fuzz targets ran without a finding"
