#!/usr/bin/env bash
# Builds Release (build/bench) and runs every benchmark in bench/. Each program ends with its
# figures beside the peer libraries: the fastest of BENCH_REPETITIONS runs (5 unless set),
# ours and the peers' shuffled among each other. All figures are printed again at the end.
set -euo pipefail
source "$(dirname "$0")/common.sh"
thornet_configure build/bench -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=OFF -DTHORNET_BENCH=ON
cmake --build build/bench -j "$(nproc)"
repetitions=(--benchmark_repetitions="${BENCH_REPETITIONS:-5}" --benchmark_enable_random_interleaving=true)
summary="$(mktemp)"
output="$(mktemp)"
trap 'rm -f "$summary" "$output"' EXIT
shopt -s nullglob
for b in build/bench/benchmarks/*; do
  [ -x "$b" ] || continue
  name="$(basename "$b")"
  echo "== $name"
  case "$name" in
    *_display) tests/support/with-xvfb.sh "$b" "${repetitions[@]}" ;;
    *) "$b" "${repetitions[@]}" ;;
  esac | tee "$output"
  awk -v name="$name" '/^ours \/ peer/ { on = 1; print "-- " name; next } on && NF' "$output" >> "$summary"
done
echo
echo "== figures beside the peers"
cat "$summary"
