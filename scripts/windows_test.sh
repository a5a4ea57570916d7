#!/usr/bin/env bash
# The Windows build, made and tested here under Wine, in two steps that the
# test command runs beside its others:
#   scripts/windows_test.sh build BUILD_DIR
#     builds the libraries (scripts/windows_deps.sh, cached) and the Windows
#     programs and tests into BUILD_DIR;
#   scripts/windows_test.sh test BUILD_DIR LINUX_BUILD_DIR
#     runs the tests that need no window under Wine (ctest), then checks that
#     the Windows and the Linux programs replay every committed demo and a
#     soak to the same digests, and that a soak demo the Windows program
#     recorded replays on Linux to its own digest; beside those, the game in
#     a window on a display of its own (scripts/windows_window_test.sh) and
#     the installer and zip (scripts/test_windows_package.sh): one "ok: ..."
#     or "FAIL: ..." line each.
# Wine's prefix is made once (wineboot) per Wine version in the cache, and
# each build folder runs in a copy of its own, its files linked to the
# cache's: programs of two clones' runs never meet in one Wine server.
# Console programs need no display. The windowed tests and the installer run
# in one more copy, made for the run: Wine's desktop keeps the X display its
# first windowed program had.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step=${1:?build or test}
dir=${2:?build folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorvane
# Wine's 64-bit loader where Debian keeps it: the wine command around it
# would ask for the 32-bit one on every run.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
export WINEDEBUG=-all
template="$cache/wine-$("$wine" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' _)"
export WINEPREFIX="$dir/wine"
# Mono and Gecko are not wanted, nor their installers' questions.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

prepare_wine() {
  mkdir -p "$cache"
  (
    flock 9
    if [ ! -f "$template/system.reg" ]; then
      rm -rf "$template"
      WINEPREFIX="$template" wineboot -i >/dev/null 2>&1 && WINEPREFIX="$template" wineserver -w
    fi
  ) 9>"$cache/wine.lock"
  [ -f "$template/system.reg" ] || { echo "FAIL: wineboot made no Wine prefix"; return 1; }
  [ -f "$WINEPREFIX/system.reg" ] && [ ! "$template/system.reg" -nt "$WINEPREFIX/.made" ] && return 0
  copy_prefix "$WINEPREFIX"
}

# The registry is copied (Wine rewrites it), the rest linked; where the
# cache lies on another file system, all of it is copied.
copy_prefix() {
  local to=$1 reg
  rm -rf "$to"
  cp -al "$template" "$to" 2>/dev/null || cp -a "$template" "$to" || return 1
  for reg in "$template"/*.reg; do
    rm -f "$to/${reg##*/}"
    cp "$reg" "$to/"
  done
  touch "$to/.made"
}

if [ "$step" = build ]; then
  prefix=$("$root/scripts/windows_deps.sh") || exit 1
  # A configuration made against another build of the libraries starts anew:
  # its cache names their old folder.
  if [ -f "$dir/CMakeCache.txt" ] &&
     ! grep -qxF "CMAKE_PREFIX_PATH:UNINITIALIZED=$prefix" "$dir/CMakeCache.txt"; then
    rm -f "$dir/CMakeCache.txt"
  fi
  # The data generator runs under Wine as the build goes. One file at a time:
  # Windows' headers and Allegro's clash (BITMAP) where one unity file meets both.
  prepare_wine || exit 1
  exec "$root/scripts/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQV_BENCH=OFF -DQV_SOAK_FRAMES=50000 -DCMAKE_UNITY_BUILD=OFF
fi

[ "$step" = test ] || { echo "usage: $0 build|test BUILD_DIR [LINUX_BUILD_DIR]" >&2; exit 2; }
linux=${3:?the Linux build folder}
prepare_wine || exit 1
# One Wine server for the whole run, kept for a while after the last program
# ends, rather than one started and stopped around each of them.
wineserver -p20 >/dev/null 2>&1
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
  export WINEPREFIX="$work/prefix"
  copy_prefix "$WINEPREFIX" || { echo "FAIL: no Wine prefix for the windowed tests"; exit 1; }
  windowed_status=0
  # One rasteriser thread, as the Linux window tests have. A Wine game starts
  # slowly on a machine the other parts keep busy: a first run that failed
  # is told of in note lines and played once more; what counts is the second.
  export LP_NUM_THREADS=1
  if ! "$root/scripts/windows_window_test.sh" "$dir" "$linux" >"$work/window_first.log" 2>&1; then
    sed 's/^/note: first run: /' "$work/window_first.log"
    "$root/scripts/windows_window_test.sh" "$dir" "$linux" || windowed_status=1
  else
    cat "$work/window_first.log"
  fi
  QV_WINEPREFIX="$WINEPREFIX" "$root/scripts/test_windows_package.sh" "$dir" 2>&1 || windowed_status=1
  wineserver -k
  exit $windowed_status
) >"$work/windowed.log" 2>&1 &
windowed=$!
# Each test program runs all its cases in one Wine process: a Wine start
# costs about a second, and ctest would make one for every case. The line that
# closes them has ctest's shape, which ./test.sh counts; the few tests that
# are no test program's go through ctest.
cases=0 broken=0
for program in "$dir"/tests/*_tests.exe; do
  out=$(timeout 600 "$wine" "$program" --gtest_brief=1 2>&1 | tr -d '\r')
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' <<<"$out" | tail -n 1)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' <<<"$out" | tail -n 1)
  if [ -z "$ran" ]; then
    echo "$out"
    echo "$(basename "$program") did not finish"
    cases=$((cases + 1)) broken=$((broken + 1)) status=1
    continue
  fi
  if [ "${passed:-0}" -ne "$ran" ]; then
    echo "$out"
    status=1
  fi
  cases=$((cases + ran)) broken=$((broken + ran - ${passed:-0}))
done
echo "$(((cases - broken) * 100 / (cases > 0 ? cases : 1)))% tests passed, $broken tests failed out of $cases"
ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --timeout 300 \
  -R '^(demo_soak|demo_replay_committed|build_fp_flags)$' || status=1

windows_demo() { "$wine" "$dir/quorvane-demo.exe" "$@"; }
linux_demo() { "$linux/quorvane-demo" "$@"; }
digest() { grep -o 'digest [0-9a-f]*' | tail -n 1; }
check() {
  local what=$1 windows=$2 linux=$3
  if [ -n "$windows" ] && [ "$windows" = "$linux" ]; then
    echo "ok: $what: $windows on both"
  else
    echo "FAIL: $what: Windows '${windows}', Linux '${linux}'"
    status=1
  fi
}

for demo in "$root"/tests/demo/*.qvd "$root"/bench/*.qvd; do
  name=${demo#"$root"/}
  check "$name replays alike" "$(windows_demo play "$demo" --headless | digest)" \
    "$(linux_demo play "$demo" --headless | digest)"
done

soak=(soak --frames 30000 --seed 7 --headless)
windows_soak=$(windows_demo "${soak[@]}" --demo "$work/windows.qvd" | digest)
check "a soak of 30000 frames plays alike" "$windows_soak" \
  "$(linux_demo "${soak[@]}" --demo "$work/linux.qvd" | digest)"
# The soak's demo holds its last run, which ends the soak: the Windows
# program's demo, replayed on Linux, ends on the digest the soak ended on.
check "the Windows soak's demo replays on Linux to its own digest" "$windows_soak" \
  "$(linux_demo play "$work/windows.qvd" --headless | digest)"
if cmp -s "$work/windows.qvd" "$work/linux.qvd"; then
  echo "ok: the soak's demo is the same file from both programs"
else
  echo "FAIL: the soak's demos differ between Windows and Linux"
  status=1
fi
wait "$windowed" || status=1
cat "$work/windowed.log"
exit $status
