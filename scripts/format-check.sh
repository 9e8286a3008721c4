#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the tree drifts from .clang-format. The style is
# the one clang-format version Debian 12 ships (14): another version may lay some lines out
# differently, so the check runs only with that one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format check: clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
if ! "$format" --version | grep -q 'version 14\.'; then
  echo "format check: skipped, $("$format" --version) is not clang-format 14"
  exit 0
fi

# Each file on its own, every core at once; a file that drifts prints its name.
mapfile -t drifted < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp' |
  xargs -0 -r -n 16 -P "$(nproc)" sh -c \
    'for f; do "$0" --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$format" | sort)

if [ ${#drifted[@]} -gt 0 ]; then
  echo "These files drift from .clang-format; run clang-format -i on them:" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  exit 1
fi
echo "format check: every C++ source follows .clang-format"
