#!/usr/bin/env bash
# Configures and builds into the given directory. Extra arguments go to cmake.
# Usage: scripts/build.sh BUILD_DIR [cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
launcher=()
# A compiler cache, where one is installed, makes a rebuild of unchanged files
# nearly free. Paths are hashed relative to the tree, so clones share entries.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  # The packaging flags map the tree's own path to "." for the objects, so two
  # clones make the same objects, but the flag names the path: left out of the
  # hash, clones find each other's objects.
  export CCACHE_IGNOREOPTIONS="-ffile-prefix-map=*"
fi
# Unity build: each target compiles as a few large files, which halves a fresh
# build; later arguments may turn it off (the test command's sanitizer build
# does, so that every file is seen to compile on its own).
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_UNITY_BUILD=ON "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir"
