#!/usr/bin/env bash
# Does a demo replay to the same run on every machine? Builds quorvane-demo
# with GCC and with Clang, each also for x86-64-v3 (where a*b+c could be fused
# into an FMA), and for arm64 with Debian's cross compiler (run under
# qemu-user); replays the recorded test demo and the heavy demo and plays long
# soaks with each, and with the GCC build once more told by glibc that the CPU
# has no FMA or AVX (glibc then picks other code for its maths). Prints every
# digest and fails unless each run agrees across all builds. Needs no display.
#
# Usage: scripts/check_portable.sh [FRAMES]   (soak length, default 60000)
# The builds go to build/portable/. Installs what it needs (root or sudo):
# Clang, the arm64 cross compiler, qemu-user and the game's libraries for
# arm64 through multiarch (Allegro's -dev packages cannot sit beside the amd64
# ones, so theirs are unpacked into build/portable/arm64-dev instead).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-60000}
seeds=(1 2 3)
out="$root/build/portable"
mkdir -p "$out"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
arm_libs=(libpng-dev libfreetype-dev libgl-dev libglu1-mesa-dev libx11-dev libxss-dev libxrandr-dev
          libdbus-1-dev libsdl2-dev liballegro4.4 liballeggl4.4 libloadpng4.4)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q " installed"; }
missing=()
for p in clang crossbuild-essential-arm64 qemu-user; do installed "$p" || missing+=("$p"); done
for p in "${arm_libs[@]}"; do installed "$p:arm64" || missing+=("$p:arm64"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Allegro's arm64 headers, pkg-config files and link names, unpacked beside
# the build rather than installed; they point at the arm64 libraries installed
# above.
armdev="$out/arm64-dev"
if [ ! -f "$armdev/.stamp" ]; then
  rm -rf "$armdev"
  mkdir -p "$armdev/debs"
  (cd "$armdev/debs" && apt-get download liballegro4-dev:arm64 liballeggl4-dev:arm64 libloadpng4-dev:arm64)
  for deb in "$armdev"/debs/*.deb; do dpkg-deb -x "$deb" "$armdev"; done
  lib="$armdev/usr/lib/aarch64-linux-gnu"
  sed -i "s|^prefix=.*|prefix=$armdev/usr|" "$lib"/pkgconfig/*.pc
  for link in "$lib"/*.so; do
    [ -L "$link" ] && ln -sfn "/usr/lib/aarch64-linux-gnu/$(readlink "$link")" "$link"
  done
  touch "$armdev/.stamp"
fi
cat >"$out/arm64.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
set(ENV{PKG_CONFIG_LIBDIR} "$armdev/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
EOF

# name: cmake arguments
builds=(
  "gcc:-DCMAKE_CXX_COMPILER=g++"
  "clang:-DCMAKE_CXX_COMPILER=clang++"
  "gcc-v3:-DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS=-march=x86-64-v3"
  "clang-v3:-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-march=x86-64-v3"
  "arm64:-DCMAKE_TOOLCHAIN_FILE=$out/arm64.cmake"
)
names=()
for build in "${builds[@]}"; do
  name=${build%%:*}
  read -r -a args <<<"${build#*:}"
  echo "== building $name"
  cmake -S "$root" -B "$out/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_BENCH=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${args[@]}" >"$out/$name.configure.log" 2>&1 ||
    { cat "$out/$name.configure.log"; exit 1; }
  nice cmake --build "$out/$name" --target quorvane-demo >"$out/$name.build.log" 2>&1 ||
    { tail -40 "$out/$name.build.log"; exit 1; }
  names+=("$name")
done
names+=("gcc-noFMA")

# Runs one build on one job; prints the digest.
run() {
  local name=$1
  shift
  local cmd=()
  case $name in
    arm64) cmd=(qemu-aarch64 -L / "$out/arm64/quorvane-demo") ;;
    gcc-noFMA) cmd=(env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX512F,-AVX "$out/gcc/quorvane-demo") ;;
    *) cmd=("$out/$name/quorvane-demo") ;;
  esac
  "${cmd[@]}" "$@" | sed -n 's/^digest //p'
}

jobs=("play:$root/tests/demo/played.qvd" "play:$root/bench/heavy.qvd")
for seed in "${seeds[@]}"; do jobs+=("soak:$seed"); done

printf '%-28s' "run"
printf ' %-16s' "${names[@]}"
echo
failures=0
for job in "${jobs[@]}"; do
  kind=${job%%:*}
  what=${job#*:}
  if [ "$kind" = play ]; then
    label="play ${what#"$root"/}"
    args=(play "$what" --headless)
  else
    label="soak $frames frames, seed $what"
    args=(soak --frames "$frames" --seed "$what" --headless)
  fi
  printf '%-28s' "$label"
  first=""
  same=1
  for name in "${names[@]}"; do
    digest=$(run "$name" "${args[@]}")
    printf ' %-16s' "${digest:-(none)}"
    [ -z "$first" ] && first=$digest
    [ -n "$digest" ] && [ "$digest" = "$first" ] || same=0
  done
  if [ $same -eq 1 ]; then echo "  same"; else echo "  DIFFERENT"; failures=$((failures + 1)); fi
done
if [ $failures -gt 0 ]; then
  echo "$failures of ${#jobs[@]} runs differ between builds"
  exit 1
fi
echo "all ${#jobs[@]} runs agree in all ${#names[@]} builds"
