#!/usr/bin/env bash
# Sets up, builds and runs every test: the AddressSanitizer + UndefinedBehaviorSanitizer
# build, the same suite optimised as scripts/play.sh builds the game, the thread tests under
# ThreadSanitizer, and a short run of every fuzz target.
set -euo pipefail
source "$(dirname "$0")/common.sh"

jobs=$(nproc)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== sanitized build (build/test)"
thornet_configure build/test -DCMAKE_BUILD_TYPE=Debug -DTHORNET_SANITIZE=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure

# The sanitizers never hand a freed address out again; the build players run does.
echo "== Release build with the tests (build/release-test)"
thornet_configure build/release-test -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=ON
cmake --build build/release-test -j "$jobs"
ctest --test-dir build/release-test -j "$jobs" --output-on-failure

echo "== thread tests under ThreadSanitizer (build/tsan)"
thornet_configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DTHORNET_TSAN=ON -DTHORNET_TESTS=OFF
cmake --build build/tsan -j "$jobs"
if [ -n "$(ctest --test-dir build/tsan -N | grep -E '^ *Test *#')" ]; then
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build/tsan -j "$jobs" --output-on-failure
fi

echo "== fuzz targets, a short run each"
bash scripts/fuzz.sh "${THORNET_FUZZ_SECONDS:-10}"
