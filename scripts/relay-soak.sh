#!/usr/bin/env bash
# Plays many seeded relay matches (two devices through an in-process relay, over the whole range
# of clock offsets, delays and frame lengths) on every core, in a Release build (build/soak),
# and prints each seed whose two devices disagree, with its options and the command that
# replays it. Not part of scripts/test.sh. Arguments go to the program:
#   scripts/relay-soak.sh [--matches N] [--first SEED] [--jobs J]   (10000 matches by default)
#   scripts/relay-soak.sh --seed SEED                              one match, in detail
set -euo pipefail
source "$(dirname "$0")/common.sh"
thornet_configure build/soak -DCMAKE_BUILD_TYPE=Release -DTHORNET_TESTS=ON >/dev/null
cmake --build build/soak -j "$(nproc)" --target game_relay_soak
exec build/soak/bin/game_relay_soak "$@"
