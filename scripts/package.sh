#!/usr/bin/env bash
# Builds the Debian package (quorvane_VERSION_ARCH.deb) in the given build
# directory, with Debian's own compiler and linker flags, and prints its path.
# Usage: scripts/package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "$1")
"$root/scripts/deps.sh" package
cd "$root"
# Read on the first configuration only; the prefix map keeps the source path
# out of the binary.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF >&2
rm -f "$dir"/quorvane_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/quorvane_*.deb
