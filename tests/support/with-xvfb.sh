#!/usr/bin/env bash
# Runs a command under an Xvfb of its own on a free display number, then stops the server,
# also when the command is interrupted or killed by a test time-out.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
fifo_dir=$(mktemp -d)
xvfb_pid=""
child=""
cleanup() {
  if [ -n "$child" ]; then
    kill "$child" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$fifo_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkfifo "$fifo_dir/display"
# -displayfd lets the server pick a free display number and tell it, so that parallel
# tests never collide.
# THORNET_XVFB_SCREEN gives a test that shows two windows side by side a wider screen.
Xvfb -displayfd 3 -screen 0 "${THORNET_XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$fifo_dir/display" \
  >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
# A loaded machine may take a while to start it; one that never does still ends the test.
read -r -t 60 display <"$fifo_dir/display" || true
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
# Mesa's software rasteriser: the same pixels on every machine, no GPU needed.
export LIBGL_ALWAYS_SOFTWARE=1
# A bare server has no window manager: tests set the focus themselves.
"$@" &
child=$!
wait "$child"
status=$?
child=""
exit $status
