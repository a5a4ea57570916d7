#!/usr/bin/env bash
# Builds the Debian package (quorvane_VERSION_ARCH.deb) in the given build
# directory, with Debian's own compiler and linker flags, and prints its path.
# A directory already configured (./test.sh's build/test) keeps its build type
# and options and gains only those flags; a new one is configured as a release.
# Usage: scripts/package.sh BUILD_DIR
#        scripts/package.sh --flags    (the cmake arguments that give those flags, one a line)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Debian's flags with every hardening feature; the prefix map keeps the source
# path out of the binary. Given on every run, so an old build folder takes them too.
# Without -g: the package is stripped and has no debug package, and debug
# information costs the tests' build a good part of its time.
flags() {
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  local cxxflags
  cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  echo "-DCMAKE_CXX_FLAGS=${cxxflags/#-g /}"
  echo "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  echo "-DCMAKE_INSTALL_PREFIX=/usr"
}

[ "${1:-}" = --flags ] || dir=$(realpath -m "$1")
"$root/scripts/deps.sh" package >&2
# The prefix map is taken from the folder dpkg-buildflags runs in.
cd "$root"
if [ "${1:-}" = --flags ]; then
  flags
  exit 0
fi
mapfile -t args < <(flags)
[ -f "$dir/CMakeCache.txt" ] ||
  args+=(-DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF)
"$root/scripts/build.sh" "$dir" "${args[@]}" >&2
rm -f "$dir"/quorvane_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/quorvane_*.deb
