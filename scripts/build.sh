#!/usr/bin/env bash
# Configures and builds into the given directory. Extra arguments go to cmake.
# Usage: scripts/build.sh BUILD_DIR [cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# Unity build: each target compiles as a few large files, which halves a fresh
# build; later arguments may turn it off.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_UNITY_BUILD=ON "$@" >/dev/null
cmake --build "$dir"
