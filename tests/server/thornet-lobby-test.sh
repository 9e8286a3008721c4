#!/usr/bin/env bash
# thornet-lobby as a program: its help, a clear line on start, a clear line and status 1
# for a port that is taken and for a data folder another server holds, a usage line for a
# bad argument, and a clean stop on SIGTERM and SIGINT.
set -u
program=$1
scratch=${THORNET_SCRATCH:-$(mktemp -d)}
fail() { echo "FAIL: $*"; exit 1; }
# A server the script started dies with it, whatever way it ends.
trap '[ -n "${LOBBY_PID:-}" ] && kill "$LOBBY_PID" 2>/dev/null' EXIT

"$program" --help | grep -q -- "--data DIR" || fail "no help"
for signal in TERM INT; do
  data="$scratch/data-$signal"
  coproc LOBBY { exec "$program" --port 0 --game-port 0 --data "$data" --content ""; }
  # Lines about the content may come first; the start line follows them.
  line=""
  for _ in $(seq 1 50); do
    read -t 10 -r line <&"${LOBBY[0]}" || fail "no start line"
    [[ $line == "thornet-lobby: listening on"* ]] && break
  done
  [[ $line == "thornet-lobby: listening on 127.0.0.1, lobby port "* ]] || fail "start line: $line"
  port=${line#*lobby port }
  port=${port%%,*}
  # The port is taken now: a second server says so and ends with 1.
  second=$("$program" "$port" 0 --data "$data-other" --content "" 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "second server ended with $status"
  second=${second##*$'\n'} # the last line
  [[ $second == "thornet-lobby: cannot listen on 127.0.0.1:$port"* ]] || fail "error line: $second"
  # The data folder is held: a second server on it is refused before it listens.
  second=$("$program" 0 0 --data "$data" --content "" 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "a second server on the data folder ended with $status"
  [[ $second == "thornet-lobby: the data folder $data is in use by another thornet-lobby (pid $LOBBY_PID)" ]] ||
    fail "lock line: $second"
  kill -"$signal" "$LOBBY_PID"
  wait "$LOBBY_PID"
  status=$?
  [ $status -eq 0 ] || fail "SIG$signal gave $status"
  [ -s "$data/lobby.db" ] || fail "no store in $data"
done
for bad in "70000" "--port" "--port x" "--listen"; do
  # shellcheck disable=SC2086
  "$program" $bad --data "$scratch/bad" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "'$bad' was taken"
done
"$program" --listen 300.1.1.1 --port 0 --game-port 0 --data "$scratch/bad" 2>&1 |
  grep -q "cannot listen on 300.1.1.1: not an IPv4 address" || fail "a bad address was taken"
echo "thornet-lobby behaves"
