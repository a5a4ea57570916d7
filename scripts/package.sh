#!/usr/bin/env bash
# Builds the Debian package (quorvane_VERSION_ARCH.deb) in the given build
# directory, with Debian's own compiler and linker flags, and prints its path.
# Usage: scripts/package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "$1")
"$root/scripts/deps.sh" package
cd "$root"
# Debian's flags with every hardening feature; the prefix map keeps the source
# path out of the binary. Given on every run, so an old build folder takes them too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DQV_TESTS=OFF -DQV_BENCH=OFF >&2
rm -f "$dir"/quorvane_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/quorvane_*.deb
