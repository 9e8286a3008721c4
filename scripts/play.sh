#!/usr/bin/env bash
# Sets up, builds Release (build/release, every pack included) and starts the game in a window
# on $DISPLAY. Unless build/release/bin/settings.txt's [NETWORK] names another server, the
# local platform server thornet-lobby runs on 127.0.0.1 for as long as the game does.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  echo "Thornet needs a display: set DISPLAY to an X server (a desktop session) and start again."
  exit 1
fi
source "$(dirname "$0")/common.sh"
thornet_configure build/release -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=OFF
cmake --build build/release -j "$(nproc)"
bin=build/release/bin
for program in thornet thornet-lobby; do
  if [ ! -x "$bin/$program" ]; then
    echo "$bin/$program was not built: see the build output above."
    exit 1
  fi
done
cd "$bin"

# The value of KEY in the [NETWORK] section of settings.txt, quotes removed.
network_setting() {
  awk -v key="$1" '
    /^\[/ { section = $0; next }
    section == "[NETWORK]" && index($0, key "=") == 1 {
      value = substr($0, length(key) + 2); gsub(/"/, "", value); gsub(/[ \r]/, "", value)
      print value; exit
    }' settings.txt
}
server=$(network_setting server)
port=$(network_setting port)
lobby_pid=""
stop_lobby() {
  if [ -n "$lobby_pid" ]; then
    kill "$lobby_pid" 2>/dev/null || true
    wait "$lobby_pid" 2>/dev/null || true
  fi
}
trap stop_lobby EXIT
case "${server:-127.0.0.1}" in
  127.0.0.1 | localhost)
    # Accounts, coins, items and results stay in build/release/lobby-data between runs.
    ./thornet-lobby --port "${port:-7777}" --game-port 0 --data ../lobby-data \
      >thornet-lobby.log 2>&1 &
    lobby_pid=$!
    sleep 0.3
    if ! kill -0 "$lobby_pid" 2>/dev/null; then
      lobby_pid=""
      echo "The local server did not start ($(tail -n 1 thornet-lobby.log)); playing without it."
    else
      echo "Local server thornet-lobby on 127.0.0.1:${port:-7777} (log: $bin/thornet-lobby.log, data: build/release/lobby-data)."
    fi
    ;;
  *) echo "Playing on the server $server:${port:-?} that settings.txt names." ;;
esac
status=0
./thornet || status=$?
exit $status
