#!/usr/bin/env bash
# Fails on a status that the code, a test, a fuzz target or a benchmark drops. GCC does not warn
# on an ignored [[nodiscard]] result of a call through a pointer to a virtual; clang does. So
# this configures a clang folder (build/status-check) for its compile commands only and checks
# the syntax of every source of the checkout with that warning made an error:
# nothing is built, no content is made. Optional argument: the number of compilers at once
# (default: every core).
set -euo pipefail
source "$(dirname "$0")/common.sh"
jobs=${1:-$(nproc)}
dir=build/status-check

CC=clang CXX=clang++ thornet_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DTHORNET_TESTS=ON \
  -DTHORNET_BENCH=ON
database=$dir/compile_commands.json
# The commands run from the one folder Ninja gives them all; another generator gives each
# folder its own, which this does not follow.
if [ "$(grep -c '^  "directory": ' "$database")" -ne \
  "$(grep -c -F -x "  \"directory\": \"$PWD/$dir\"," "$database")" ]; then
  echo "status check: the compile commands of $dir do not all run in $dir (not Ninja?)" >&2
  exit 1
fi
# CMake writes each entry's command on a line of its own, JSON-escaped.
sed -n 's/^  "command": "\(.*\)",$/\1/p' "$database" |
  grep -F " -c $PWD/" | grep -v -F " -c $PWD/build/" |
  sed 's/\\"/"/g; s/\\\\/\\/g' >"$dir/status-commands"
count=$(wc -l <"$dir/status-commands")
if [ "$count" -eq 0 ]; then
  echo "status check: no source of the checkout in $database" >&2
  exit 1
fi

cd "$dir"
# Each source's diagnostics are printed whole, not interleaved with the others'.
if ! xargs -d '\n' -n 1 -P "$jobs" bash -c \
  'out=$(eval "$1 -fsyntax-only -Werror=unused-result" 2>&1) || { printf "%s\n" "$out"; exit 1; }' \
  status-check <status-commands; then
  echo "status check: a source above drops a status (or does not compile with clang):" \
    "check it, or cast it to void with the reason beside it" >&2
  exit 1
fi
echo "status check: $count sources drop no status"
