#!/usr/bin/env bash
# Prints how many tests a finished run skipped, and why, for scripts/test.sh to end with:
# ctest's "100% tests passed" also counts a test program all of whose cases skipped.
# usage: scripts/test-skips.sh CONSOLE_LOG BUILD_DIR [CONSOLE_LOG BUILD_DIR]...
# Each pair is one ctest run: what it printed (its list of the tests that did not run) and
# its build folder, whose Testing/Temporary/LastTest.log holds every test's output (the cases
# GTEST_SKIP skipped, each with its message).
set -euo pipefail
if [ $# -eq 0 ] || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: $0 CONSOLE_LOG BUILD_DIR [CONSOLE_LOG BUILD_DIR]..." >&2
  exit 2
fi
files=()
while [ $# -gt 0 ]; do
  # A file that is not there (a run that did not get that far) has no skips to tell.
  for f in "$1" "$2/Testing/Temporary/LastTest.log"; do
    [ -f "$f" ] && files+=("$f")
  done
  shift 2
done
[ ${#files[@]} -gt 0 ] || files=(/dev/null)
awk '
  FNR == 1 { console = FILENAME !~ /LastTest\.log$/; listing = 0; reason = ""; awaiting = 0 }
  # ctest: "The following tests did not run:", then "  12 - name (Skipped)" lines.
  console && /^The following tests did not run:/ { listing = 1; next }
  console && listing && /^[ \t]+[0-9]+ - / {
    name = $0
    sub(/^[ \t]+[0-9]+ - /, "", name)
    why = name
    sub(/ \([^(]*\)$/, "", name)
    sub(/^.* \(/, "", why)
    sub(/\)$/, "", why)
    entries++
    reasons["ctest did not run " name " (" why ")"]++
    next
  }
  console { listing = 0; next }
  # gtest: "file:line: Skipped", the message on the next lines, then "[  SKIPPED ] Name (N ms)";
  # the summary at a program'"'"'s end names each skipped case again, without a time.
  /^\[ RUN      \]/ { reason = ""; awaiting = 0; next }
  /: Skipped$/ { awaiting = 1; next }
  awaiting && /^[ \t]*$/ { next }
  awaiting && !/^\[/ { reason = $0; awaiting = 0; next }
  /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)/ {
    if (reason == "") reason = "(no reason given)"
    cases++
    reasons[reason]++
    reason = ""
    awaiting = 0
  }
  END {
    total = entries + cases
    if (total == 0) { print "== skipped: none"; exit }
    printf "== skipped: %d (%d ctest entries not run, %d cases inside the test programs)\n",
      total, entries, cases
    fflush()
    for (r in reasons) printf "%6d  %s\n", reasons[r], r | "sort -rn"
  }
' "${files[@]}"
