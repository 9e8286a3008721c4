#!/usr/bin/env bash
# thornet-lobby as a program: its help, a clear line on start, a clear line and status 1
# for a port that is taken and for a data folder another server holds, a usage line for a
# bad argument, a time on every event line, a warning for an address other machines reach,
# and a clean stop on SIGTERM and SIGINT within a second, even while a client holds
# answers it does not read.
set -u
program=$1
scratch=${THORNET_SCRATCH:-$(mktemp -d)}
fail() { echo "FAIL: $*"; exit 1; }
# A server the script started dies with it, whatever way it ends.
trap '[ -n "${lobby_pid:-}" ] && kill "$lobby_pid" 2>/dev/null; [ -n "${open_pid:-}" ] && kill "$open_pid" 2>/dev/null' EXIT

"$program" --help | grep -q -- "--data DIR" || fail "no help"
for signal in TERM INT; do
  data="$scratch/data-$signal"
  # The content beside the program: its pictures make the answers big.
  coproc LOBBY { exec "$program" --port 0 --game-port 0 --data "$data"; }
  # Kept at once: bash may unset LOBBY_PID when it reaps an earlier coprocess late.
  lobby_pid=$LOBBY_PID
  # Lines about the content may come first; the start line follows them.
  line=""
  for _ in $(seq 1 50); do
    read -t 10 -r line <&"${LOBBY[0]}" || fail "no start line"
    [[ $line == "thornet-lobby: "*" listening on"* ]] && break
  done
  [[ $line =~ ^thornet-lobby:\ [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z\ listening\ on\ 127\.0\.0\.1,\ lobby\ port\  ]] ||
    fail "start line: $line"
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
  [[ $second == "thornet-lobby: the data folder $data is in use by another thornet-lobby (pid $lobby_pid)" ]] ||
    fail "lock line: $second"
  # A guest that asks for 64 MB of the data pack's chunks and reads none of them.
  exec {hog}<>"/dev/tcp/127.0.0.1/$port" || fail "no connection to the server"
  printf '\xa5\x0f\x80\x05guest\x81\x011\x82\x01\x01\x83\x00' >&"$hog"
  for _ in $(seq 1 40); do
    printf '\xbf\x58\x0a\x80\x01\x01\x81\x01\x00\x82\x02\x40\x00%.0s' $(seq 1 100) >&"$hog"
  done
  sleep 0.5 # the server is busy with the answers now, or done with them
  started=$(date +%s%N)
  kill -"$signal" "$lobby_pid"
  wait "$lobby_pid"
  status=$?
  lobby_pid=""
  took=$((($(date +%s%N) - started) / 1000000))
  exec {hog}>&-
  [ $status -eq 0 ] || fail "SIG$signal gave $status"
  [ $took -lt 1000 ] || fail "SIG$signal took $took ms"
  [ -s "$data/lobby.db" ] || fail "no store in $data"
done
for bad in "70000" "--port" "--port x" "--listen"; do
  # shellcheck disable=SC2086
  "$program" $bad --data "$scratch/bad" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "'$bad' was taken"
done
# Listening where other machines reach it is warned of.
"$program" --listen 0.0.0.0 --port 0 --game-port 0 --data "$scratch/open" --content "" >"$scratch/open.log" 2>&1 &
open_pid=$!
warned=""
for _ in $(seq 1 100); do
  grep -q "warning: 0.0.0.0 is not a loopback address" "$scratch/open.log" && warned=yes && break
  sleep 0.1
done
kill "$open_pid"
wait "$open_pid"
open_pid=""
[ -n "$warned" ] || fail "no warning for 0.0.0.0: $(cat "$scratch/open.log")"
"$program" --listen 300.1.1.1 --port 0 --game-port 0 --data "$scratch/bad" 2>&1 |
  grep -q "cannot listen on 300.1.1.1: not an IPv4 address" || fail "a bad address was taken"
echo "thornet-lobby behaves"
