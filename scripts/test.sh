#!/usr/bin/env bash
# Sets up, builds and runs every test: the AddressSanitizer + UndefinedBehaviorSanitizer
# build, the same suite optimised as scripts/play.sh builds the game, the thread tests under
# ThreadSanitizer, and a short run of every fuzz target.
# The builds come first, one after another with every core, and the fuzz targets build and
# run beside them, one target at a time on a core of their own. Then the sanitized and the
# optimised suite run as one, their tests side by side.
set -euo pipefail
source "$(dirname "$0")/common.sh"

jobs=$(nproc)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p build
fuzz_log=build/fuzz-run.log
echo "== fuzz targets, a short run each, beside the builds (log: $fuzz_log)"
# In a process group of its own: a build that fails ends the script, and the fuzz run ends
# with it, its build or running target included.
setsid bash scripts/fuzz.sh "${THORNET_FUZZ_SECONDS:-10}" >"$fuzz_log" 2>&1 &
fuzz_pid=$!
trap '[ -z "$fuzz_pid" ] || kill -- "-$fuzz_pid" 2>/dev/null || kill "$fuzz_pid" 2>/dev/null || true' EXIT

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
if [ -n "$(ctest --test-dir build/tsan -N | grep -E '^ *Test *#')" ]; then
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build/tsan -j "$jobs" --output-on-failure
fi

# One run over both trees shares the cores by each test's PROCESSORS and starts the longest
# entries of both first; the two suites one after the other would run their longest
# end-to-end entries one after the other too.
echo "== the sanitized suite (build/test) and the Release suite (build/release-test) together"
suites=build/suites
mkdir -p "$suites"
printf 'subdirs("%s")\n' "$PWD/build/test" "$PWD/build/release-test" >"$suites/CTestTestfile.cmake"
sanitized_count=$(ctest --test-dir build/test -N | grep -cE '^ *Test *#' || true)
echo "(tests 1 to $sanitized_count are the sanitized build's, the rest the Release build's)"
status=0
ctest --test-dir "$suites" -j "$jobs" --output-on-failure || status=1

echo "-- fuzz targets"
wait "$fuzz_pid" || status=1
fuzz_pid=""
cat "$fuzz_log"
exit "$status"
