#!/usr/bin/env bash
# Runs a command under an Xvfb of its own on a free display number, then stops the server.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo_dir/display" \
  >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$fifo_dir/display" || true
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
