#!/usr/bin/env bash
# Builds Release (build/bench) and runs every benchmark in bench/ (or those whose program
# names hold one of the words given: scripts/bench.sh server_load). Each program ends with
# its figures beside the peer libraries: the fastest of BENCH_REPETITIONS runs (5 unless
# set), ours and the peers' shuffled among each other. The local platform server's load
# benchmark runs BENCH_SERVER_REPETITIONS times (3 unless set): each run is a minute of
# clients. All figures are printed again at the end.
set -euo pipefail
source "$(dirname "$0")/common.sh"
thornet_configure build/bench -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=OFF -DTHORNET_BENCH=ON
cmake --build build/bench -j "$(nproc)"
repetitions=(--benchmark_repetitions="${BENCH_REPETITIONS:-5}" --benchmark_enable_random_interleaving=true)
server_repetitions=(--benchmark_repetitions="${BENCH_SERVER_REPETITIONS:-3}" --benchmark_enable_random_interleaving=true)
# The server's benchmark holds some 20,000 connections at once, on both ends.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
summary="$(mktemp)"
output="$(mktemp)"
trap 'rm -f "$summary" "$output"' EXIT
shopt -s nullglob
for b in build/bench/benchmarks/*; do
  [ -x "$b" ] || continue
  name="$(basename "$b")"
  if [ $# -gt 0 ]; then
    wanted=""
    for word in "$@"; do [[ $name == *"$word"* ]] && wanted=yes; done
    [ -n "$wanted" ] || continue
  fi
  echo "== $name"
  case "$name" in
    *_display) tests/support/with-xvfb.sh "$b" "${repetitions[@]}" ;;
    server_load_bench) "$b" "${server_repetitions[@]}" ;;
    *) "$b" "${repetitions[@]}" ;;
  esac | tee "$output"
  awk -v name="$name" '/^ours \/ peer/ { on = 1; print "-- " name; next } on && NF' "$output" >> "$summary"
done
echo
echo "== figures beside the peers"
cat "$summary"
