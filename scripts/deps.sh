#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when missing.
# Usage: scripts/deps.sh [game|package|test]
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config
          liballegro4-dev liballeggl4-dev libloadpng4-dev libpng-dev libfreetype-dev
          libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxext-dev libxrender-dev libxss-dev libxrandr-dev
          libdbus-1-dev libsdl2-dev libegl-dev libavcodec-dev libavformat-dev libswscale-dev
          libavutil-dev fonts-dejavu-core)
if [ "${1:-game}" = package ] || [ "${1:-game}" = test ]; then
  packages+=(dpkg-dev)
fi
# The Windows installer and zip (scripts/windows_package.sh).
if [ "${1:-game}" = windows ] || [ "${1:-game}" = test ]; then
  packages+=(nsis zip unzip)
fi
if [ "${1:-game}" = test ]; then
  # clang and its runtimes build the libFuzzer targets (fuzz/).
  # XTEST and DAMAGE: window tests press keys, the key latency benchmark times them.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool libxtst-dev libxdamage-dev
             lintian desktop-file-utils appstream man-db file clang libclang-rt-dev
             openbox icewm weston xwayland dbus-daemon x11-utils x11-xserver-utils devscripts
             python3-debian ccache clang-format imagemagick)
  # The Windows build: its cross compiler, and Wine to run what it builds.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q -E "(install|hold) ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
