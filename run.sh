#!/usr/bin/env bash
# Builds the game and starts it; arguments go to the game (e.g. -hi).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh" game
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
exec "$root/build/release/quorvane" "$@"
