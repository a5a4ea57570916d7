#!/usr/bin/env bash
# Builds everything twice (plain, and with Address- and UndefinedBehaviorSanitizer)
# and runs every test in both, in a virtual X display of its own; then fuzzes
# the PNG loader for a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh" test

"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF

# A display of our own: a free number, ended when we are.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for dir in test asan; do
  echo "== tests in build/$dir"
  ctest --test-dir "$root/build/$dir" --output-on-failure --timeout 300 || status=1
done
"$root/scripts/fuzz_png.sh" 60 || status=1
"$root/scripts/fuzz_demo.sh" 60 || status=1
"$root/scripts/test_package.sh" "$root/build/package" || status=1
exit $status
