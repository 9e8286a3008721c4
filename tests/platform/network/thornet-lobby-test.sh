#!/usr/bin/env bash
# thornet-lobby as a program: a clear line on start, a clear line and status 1 for a port
# that is taken, a usage line for a bad port, and a clean stop on SIGTERM and SIGINT.
set -u
program=$1
fail() { echo "FAIL: $*"; exit 1; }

for signal in TERM INT; do
  coproc LOBBY { exec "$program" 0 0; }
  read -t 10 -r line <&"${LOBBY[0]}" || fail "no start line"
  [[ $line == "thornet-lobby: listening on 127.0.0.1, lobby port "* ]] || fail "start line: $line"
  port=${line#*lobby port }
  port=${port%%,*}
  # The port is taken now: a second server says so and ends with 1.
  second=$("$program" "$port" 0 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "second server ended with $status"
  [[ $second == "thornet-lobby: cannot listen on 127.0.0.1:$port"* ]] || fail "error line: $second"
  kill -"$signal" "$LOBBY_PID"
  wait "$LOBBY_PID"
  status=$?
  [ $status -eq 0 ] || fail "SIG$signal gave $status"
done
"$program" 70000 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a bad port was taken"
echo "thornet-lobby behaves"
