#!/usr/bin/env bash
# Sets up, checks every C++ source against .clang-format, builds and runs every test: the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the same suite optimised as
# scripts/play.sh builds the game, the thread tests under ThreadSanitizer, a short run of
# every fuzz target and one of every benchmark program (scripts/bench-smoke.sh).
# The builds come first, one after another with every core, and the fuzz targets build and
# run beside them, one target at a time on a core of their own. Then the sanitized and the
# optimised suite run side by side, and the benchmarks build and run beside them.
set -euo pipefail
source "$(dirname "$0")/common.sh"

jobs=$(nproc)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The style first: a drifted file is named at once, before half an hour of builds.
echo "== format check"
bash scripts/format-check.sh
echo "== dropped statuses (clang, syntax only)"
bash scripts/status-check.sh

mkdir -p build
# The suites' logs of an earlier run would count again in the skips told at the end.
rm -f build/suite-*.log
fuzz_log=build/fuzz-run.log
echo "== fuzz targets, a short run each, beside the builds (log: $fuzz_log)"
# In a process group of its own: a build that fails ends the script, and the fuzz run ends
# with it, its build or running target included.
setsid bash scripts/fuzz.sh "${THORNET_FUZZ_SECONDS:-10}" >"$fuzz_log" 2>&1 &
fuzz_pid=$!
bench_pid=""
trap 'for p in $fuzz_pid $bench_pid; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done' EXIT

echo "== sanitized build (build/test)"
thornet_configure build/test -DCMAKE_BUILD_TYPE=Debug -DTHORNET_SANITIZE=ON
cmake --build build/test -j "$jobs"

# The sanitizers never hand a freed address out again; the build players run does.
echo "== Release build with the tests (build/release-test)"
thornet_configure build/release-test -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=ON
cmake --build build/release-test -j "$jobs"

echo "== thread tests under ThreadSanitizer (build/tsan)"
thornet_configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DTHORNET_TSAN=ON -DTHORNET_TESTS=OFF
cmake --build build/tsan -j "$jobs"

# The tests read what the builds wrote to their bin folders and must never write there: a pack
# rewritten under a test that reads it fails that test, with no fault of the code behind it.
# Every file there is taken down by its digest now and compared once all the suites have run.
bin_digests() {
  find build/test/bin build/release-test/bin build/tsan/bin -type f -print0 | sort -z |
    xargs -0 sha256sum
}
bin_digests >build/bin-digests.before
if [ -n "$(ctest --test-dir build/tsan -N | grep -E '^ *Test *#')" ]; then
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build/tsan -j "$jobs" --output-on-failure 2>&1 | tee build/suite-tsan.log
fi

# Without a /tmp of their own (not root, or no mount namespaces: the same check as
# tests/CMakeLists.txt's) the end-to-end tests would meet at the executable's one lock.
private_tmp=""
if [ "$(id -u)" = 0 ] && unshare -m -- sh -c "mount -t tmpfs tmpfs /tmp" 2>/dev/null; then
  private_tmp=yes
fi

# Every benchmark program, built and run once at a lower priority, so that one that no longer
# builds or crashes fails here too: beside the suites where each has a /tmp of its own, else
# after them, as the programs that start the executable take its lock.
bench_log=build/bench-smoke.log
bench_smoke() { setsid nice -n 10 bash scripts/bench-smoke.sh "$jobs" >"$bench_log" 2>&1 & bench_pid=$!; }
if [ -n "$private_tmp" ]; then
  echo "== benchmark programs (build/bench), each run once beside the suites (log: $bench_log)"
  bench_smoke
fi

# The two suites run side by side, each in a ctest of its own, so that the longest end-to-end
# entries of both start first. Each may fill every core by its tests' PROCESSORS: much of
# their time they wait on a screen, a server or a timer, so that two suites of half the
# cores each left the machine half idle. One ctest over both trees would not
# do: its tests of the same name share properties, so the two trees' runs of a test would
# share one scratch folder and HOME. Without a /tmp of their own the end-to-end tests of both
# would meet at the executable's one lock, so the suites then run one after the other. Where
# the checkout lies does not matter: the tests' own /tmp keeps it reachable.
status=0
if [ -n "$private_tmp" ]; then
  echo "== the sanitized suite (build/test) and the Release suite (build/release-test) side by side"
  ctest --test-dir build/test -j "$jobs" --output-on-failure >build/suite-test.log 2>&1 &
  sanitized_pid=$!
  ctest --test-dir build/release-test -j "$jobs" --output-on-failure >build/suite-release-test.log 2>&1 &
  release_pid=$!
  wait "$sanitized_pid" || status=1
  wait "$release_pid" || status=1
  echo "-- the sanitized suite (build/test)"
  cat build/suite-test.log
  echo "-- the Release suite (build/release-test)"
  cat build/suite-release-test.log
else
  echo "== the sanitized suite (build/test)"
  ctest --test-dir build/test -j "$jobs" --output-on-failure 2>&1 | tee build/suite-test.log ||
    status=1
  echo "== the Release suite (build/release-test)"
  ctest --test-dir build/release-test -j "$jobs" --output-on-failure 2>&1 |
    tee build/suite-release-test.log || status=1
fi

if [ -z "$private_tmp" ]; then
  echo "== benchmark programs (build/bench), each run once (log: $bench_log)"
  bench_smoke
fi
echo "-- benchmark programs"
wait "$bench_pid" || status=1
bench_pid=""
cat "$bench_log"

echo "-- fuzz targets"
wait "$fuzz_pid" || status=1
fuzz_pid=""
cat "$fuzz_log"
echo "-- the builds' bin folders after the suites"
bin_digests >build/bin-digests.after
if diff build/bin-digests.before build/bin-digests.after; then
  echo "every file as the builds wrote it"
else
  echo "FAILED: the suites changed the files above in the builds' bin folders"
  status=1
fi
# Last, as ctest's "100% tests passed" counts a program whose cases all skipped as passed.
bash scripts/test-skips.sh build/suite-test.log build/test \
  build/suite-release-test.log build/release-test build/suite-tsan.log build/tsan
exit "$status"
