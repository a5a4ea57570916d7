#!/usr/bin/env bash
# Builds the Debian package (quorvane_VERSION_ARCH.deb) in the given build
# directory, with Debian's own compiler and linker flags, and prints its path.
# A directory already configured (./test.sh's build/test) keeps its build type
# and options and gains only those flags; a new one is configured as a release.
# The package is made by Debian's own tools from the staged install, and is the
# same to the byte for the same commit wherever and whenever it is built
# (scripts/check_repro.sh checks that).
# Usage: scripts/package.sh BUILD_DIR
#        scripts/package.sh --flags    (the cmake arguments that give those flags, one a line)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Whether the compiler (and, through it, the linker) takes these arguments.
accepts() {
  echo 'int main() { return 0; }' |
    "${CXX:-c++}" -x c++ -Werror -Wl,--fatal-warnings "$@" - -o /dev/null 2>/dev/null
}

# Debian's flags with every hardening feature; the prefix map keeps the source
# path out of the binary. Given on every run, so an old build folder takes them too.
# Without -g: the package is stripped and has no debug package, and debug
# information costs the tests' build a good part of its time.
flags() {
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  local cxxflags ldflags flag
  cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  cxxflags=${cxxflags/#-g /}
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  # Hardening this dpkg's +all leaves out, where the compiler has it.
  for flag in -fstack-clash-protection -fcf-protection; do
    accepts "$flag" && cxxflags+=" $flag"
  done
  # Every object compiled here carries the control-flow marks, but the C
  # library's start files of Debian 12 (built without them) would drop the
  # mark from the program; the linker is told to keep it.
  if accepts -fcf-protection -Wl,-z,ibt -Wl,-z,shstk; then
    ldflags+=" -Wl,-z,ibt -Wl,-z,shstk"
  fi
  echo "-DCMAKE_CXX_FLAGS=$cxxflags"
  # Debian's -O2 decides; the build type adds no -O3 after it.
  echo "-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG"
  echo "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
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

# Every time in the package is this one: the last commit's, or outside a git
# checkout the date of the changelog's latest entry.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    released=$(sed -n 's/^ -- .*  //p' "$root/packaging/changelog.in" | head -n 1)
    SOURCE_DATE_EPOCH=$(date -d "${released:?no date in packaging/changelog.in}" +%s)
  fi
fi
export SOURCE_DATE_EPOCH

# The staged tree, in a source folder of the shape Debian's tools expect.
umask 022
src="$dir/deb"
stage="$src/debian/quorvane"
rm -rf "$src" "$dir"/quorvane_*.deb
mkdir -p "$src/debian"
cp "$dir/packaging/control" "$dir/packaging/changelog" "$src/debian/"
DESTDIR="$stage" cmake --install "$dir" --prefix /usr --strip >/dev/null
mkdir -p "$stage/DEBIAN"
(
  cd "$src"
  mapfile -t programs < <(find debian/quorvane/usr/lib/games/quorvane -type f -perm -u+x | LC_ALL=C sort)
  dpkg-shlibdeps -Tdebian/substvars "${programs[@]}"
  # Installed-Size is counted from the staged tree.
  dpkg-gencontrol -pquorvane -Pdebian/quorvane -Tdebian/substvars
)
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
# One compressor thread: the output does not depend on the machine's cores.
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$stage" "$dir" >/dev/null
ls "$dir"/quorvane_*.deb
