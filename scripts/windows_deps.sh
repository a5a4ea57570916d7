#!/usr/bin/env bash
# Builds the libraries of the Windows build, static, for x86_64-w64-mingw32
# (posix threads), from Debian's own source packages: zlib, libpng, FreeType,
# Allegro 4.4 with AllegroGL and loadpng, SDL2, and GoogleTest from
# /usr/src/googletest. They go into a cache outside the clone, one folder per
# key (this script, its patches, the toolchain file, the compiler and the
# source versions), so that a second run costs nothing. Prints that folder,
# the prefix to build the game against, on standard output.
# Usage: scripts/windows_deps.sh [--update]   (--update: fetch the source lists anew)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorvane/windows-deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
patches=$root/scripts/windows
mingw=x86_64-w64-mingw32
packages=(zlib libpng1.6 freetype allegro4.4 libsdl2)
say() { echo "windows_deps: $*" >&2; }

mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/sources"
# Another clone's run may be filling the cache: one at a time.
exec 9>"$cache/lock"
flock 9

# apt with a source list, lists and cache of the project's own: the system's
# apt configuration is read for the archives' addresses only, never changed.
apt_options=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache"
             -o Dir::State::status=/var/lib/dpkg/status -o APT::Sandbox::User=root
             -o Debug::NoLocking=1)

# A deb-src line for every Debian archive the system installs from: the
# entries of sources.list(.d) whose suite is this release's (bookworm,
# bookworm-updates, bookworm-security...), in either format.
write_source_list() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { say "no release code name in /etc/os-release"; return 1; }
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk -v rel="$codename" '
        $1 == "deb" {
          opts = ""; i = 2
          if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          if ($(i + 1) ~ ("^" rel "(-|$)")) { $1 = "deb-src"; print }
        }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v rel="$codename" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no")
            for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
              if (suite[s] ~ ("^" rel "(-|$)"))
                printf "deb-src %s%s %s %s\n", (key != "" ? "[signed-by=" key "] " : ""), uri[u],
                       suite[s], comps
          types = ""; enabled = ""; key = ""; comps = ""; nu = 0; ns = 0
        }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { next }
        {
          field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "")
          if (field == "types") types = $0
          else if (field == "enabled") enabled = tolower($0)
          else if (field == "uris") nu = split($0, uri, " ")
          else if (field == "suites") ns = split($0, suite, " ")
          else if (field == "components") comps = $0
          else if (field == "signed-by" && $0 ~ /^\//) key = $0
        }
        END { flush() }' "$f"
    done
  } >"$cache/apt/sources.list.new"
  [ -s "$cache/apt/sources.list.new" ] || { say "no Debian archive for $codename in the apt sources"; return 1; }
  mv "$cache/apt/sources.list.new" "$cache/apt/sources.list"
}

update_lists() {
  say "fetching the source lists"
  write_source_list
  apt-get "${apt_options[@]}" -qq update >&2
}

# "PACKAGE VERSION" for each source package, the versions apt would fetch
# (as their files name them, without an epoch).
source_versions() {
  local p dsc
  for p in "${packages[@]}"; do
    dsc=$(apt-get "${apt_options[@]}" source --print-uris "$p" 2>/dev/null |
          grep -o "'[^']*/${p}_[^/']*\.dsc'" | head -n 1) || return 1
    [ -n "$dsc" ] || return 1
    dsc=${dsc##*/}
    dsc=${dsc%.dsc\'}
    dsc=$(sed 's/%2b/+/gI; s/%7e/~/gI' <<<"$dsc")
    echo "$p ${dsc#"${p}_"}"
  done
}

[ "${1:-}" = --update ] && update_lists
if [ ! -s "$cache/apt/sources.list" ] || ! versions=$(source_versions); then
  update_lists
  versions=$(source_versions) || { say "the source packages are not in the lists"; exit 1; }
fi
gtest_version=$(dpkg-query -W -f '${Version}' googletest 2>/dev/null) ||
  { say "googletest is not installed (scripts/deps.sh test)"; exit 1; }
key=$({ cat "$0" "$toolchain" "$patches"/*; echo "$versions"; echo "googletest $gtest_version"
        "$mingw-g++-posix" --version | head -n 1; } | sha256sum | cut -c1-16)
prefix=$cache/$key
if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.complete"  # in use: see the pruning below
  echo "$prefix"
  exit 0
fi

say "building into $prefix"
start=$SECONDS
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
mkdir -p "$stage"

# The sources, fetched once per version into the cache, unpacked here.
fetch() {
  local p=$1 v=$2
  local dsc="$cache/sources/${p}_$v.dsc"
  if [ ! -f "$dsc" ]; then
    (cd "$cache/sources" && apt-get "${apt_options[@]}" -q source --download-only "$p") \
      >"$work/$p.fetch.log" 2>&1
  fi
  [ -f "$dsc" ] || { say "apt did not fetch $dsc:"; cat "$work/$p.fetch.log" >&2; return 1; }
  echo "$dsc"
}
declare -A srcdir
while read -r p v; do
  dsc=$(fetch "$p" "$v") || exit 1
  skip=()
  # Allegro's Debian patches are applied below, less the Linux ones.
  [ "$p" = allegro4.4 ] && skip=(--skip-patches)
  dpkg-source -q "${skip[@]}" -x "$dsc" "$work/$p" >"$work/$p.unpack.log" 2>&1 ||
    { say "$dsc did not unpack:"; cat "$work/$p.unpack.log" >&2; exit 1; }
  srcdir[$p]=$work/$p
done <<<"$versions"

cmake_build() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" \
    -DCMAKE_FIND_ROOT_PATH="$stage" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { say "$name failed:"; tail -n 40 "$work/$name.log" >&2; return 1; }
}

# zlib: its sources alone, compiled into a static library (its MinGW
# makefile wants a resource file that Debian's tarball does not have).
build_zlib() {
  local src=${srcdir[zlib]} o=()
  mkdir -p "$work/build-zlib" "$stage/include" "$stage/lib/pkgconfig"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    "$mingw-gcc-posix" -O2 -c "$src/$c.c" -o "$work/build-zlib/$c.o" &
    o+=("$work/build-zlib/$c.o")
  done
  wait
  "$mingw-ar" rcs "$stage/lib/libz.a" "${o[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$stage/include/"
  cat >"$stage/lib/pkgconfig/zlib.pc" <<PC
prefix=$stage
Name: zlib
Description: zlib compression library
Version: $(awk '$1 == "zlib" { print $2 }' <<<"$versions")
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC
}
zlib_flags=(-DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a")

build_png() {
  cmake_build libpng "${srcdir[libpng1.6]}" "${zlib_flags[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

# FreeType with the zlib above: its own copy of zlib would collide with it in
# a static link.
build_freetype() {
  cmake_build freetype "${srcdir[freetype]}" "${zlib_flags[@]}" -DFT_REQUIRE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# Allegro: static, with its DirectX drivers on mingw-w64's headers. Debian's
# patch that makes the add-ons shared libraries is for Linux; ours lets the
# keyboard and mouse fall back to the plain DirectInput devices.
build_allegro() {
  local src=${srcdir[allegro4.4]} patch
  while read -r patch; do
    case "$patch" in "" | \#* | fix_addons_shared_linkage.patch) continue ;; esac
    patch -s -d "$src" -p1 <"$src/debian/patches/$patch"
  done <"$src/debian/patches/series"
  for patch in "$patches"/allegro-*.patch; do patch -s -d "$src" -p1 <"$patch"; done
  cmake_build allegro "$src" "${zlib_flags[@]}" -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF \
    -DWANT_TESTS=OFF -DWANT_DOCS=OFF -DWANT_ALLEGROGL=ON -DWANT_LOADPNG=ON -DWANT_LOGG=OFF \
    -DWANT_JPGALLEG=OFF -DPNG_PNG_INCLUDE_DIR="$stage/include" -DPNG_LIBRARY="$stage/lib/libpng16.a"
}

build_sdl() {
  cmake_build sdl2 "${srcdir[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_gtest() {
  cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_zlib
pids=()
(build_png && build_allegro) & pids+=($!)
build_freetype & pids+=($!)
build_sdl & pids+=($!)
build_gtest & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1

# The staged prefix is named in the libraries' own files (pkg-config, CMake).
grep -rlF "$stage" "$stage" | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
# Builds for other keys (older versions of this script or of the sources) go
# once no clone has used them for a month.
find "$cache" -mindepth 2 -maxdepth 2 -name .complete -mtime +30 -printf '%h\n' | xargs -r rm -rf
say "built in $((SECONDS - start)) s"
echo "$prefix"
