#!/usr/bin/env bash
# Builds every benchmark program as scripts/bench.sh builds it (Release, build/bench) and runs
# each once, briefly: no figure is judged, but a program that no longer builds, crashes or
# reports an error fails the script. The display benchmarks run under an Xvfb of their own,
# the server's load benchmark only its smallest case of each kind (a few seconds each).
# Usage: scripts/bench-smoke.sh [build jobs]. Where namespaces allow (root) the programs run
# with a /tmp and a loopback of their own: the executable's single-instance lock there is one
# per machine, and the suites beside them must not run short of loopback ports while the
# server's benchmark holds its 20,000 connections.
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
if [ "${1:-}" != --run ]; then
  source "$(dirname "$0")/common.sh"
  thornet_configure build/bench -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=OFF -DTHORNET_BENCH=ON
  cmake --build build/bench -j "${1:-$(nproc)}"
  if [ "$(id -u)" = 0 ] && unshare -m -n true 2>/dev/null; then
    # A checkout below /tmp would go out of sight under a /tmp of its own; the suites' tests
    # have theirs then, so the machine's /tmp and its lock are this run's alone.
    private_tmp="mount -t tmpfs tmpfs /tmp && "
    [ "${PWD#/tmp/}" = "$PWD" ] || private_tmp=""
    exec unshare -m -n -- sh -c "ip link set lo up && ${private_tmp}exec bash \"\$0\" --run" "$self"
  fi
  exec bash "$self" --run
fi

cd "$(dirname "$self")/.."
# The server's benchmark holds some 20,000 connections at once, on both ends.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
server_cases='^(ServerLoad/100|ServerPaced/100|SlowBeside100/1|NeverReadingBeside100/1|BadMixBeside100|HalfSentMessages)/'
logs=build/bench/smoke
mkdir -p "$logs"
failed=()
ran=0
shopt -s nullglob
for b in build/bench/benchmarks/*; do
  [ -x "$b" ] || continue
  name="$(basename "$b")"
  log="$logs/$name.log"
  start=$SECONDS
  status=0
  case "$name" in
    *_display) tests/support/with-xvfb.sh "$b" --benchmark_min_time=0.01 >"$log" 2>&1 || status=$? ;;
    server_load_bench) "$b" --benchmark_filter="$server_cases" >"$log" 2>&1 || status=$? ;;
    *) "$b" --benchmark_min_time=0.01 >"$log" 2>&1 || status=$? ;;
  esac
  ran=$((ran + 1))
  # The library reports a benchmark that ended with an error, and a filter that matched
  # nothing, and still exits 0.
  problem=""
  [ "$status" = 0 ] || problem="exit status $status"
  grep -q "ERROR OCCURRED" "$log" && problem="${problem:+$problem, }an error reported"
  grep -q "Failed to match any benchmarks" "$log" && problem="${problem:+$problem, }no benchmark run"
  if [ -n "$problem" ]; then
    echo "-- $name FAILED ($problem, $((SECONDS - start)) s); its output:"
    cat "$log"
    failed+=("$name")
  else
    echo "-- $name ran ($((SECONDS - start)) s)"
  fi
done
if [ "$ran" = 0 ]; then
  echo "no benchmark program in build/bench/benchmarks"
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmark programs that failed their run: ${failed[*]}"
  exit 1
fi
echo "every benchmark program ($ran) built and ran once"
