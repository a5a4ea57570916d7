#!/usr/bin/env bash
# Builds the game twice: plain, with Debian's packaging flags so that the package
# is cut from this same build, and with Address- and UndefinedBehaviorSanitizer.
# Runs every test of both builds in a virtual X display of its own (window tests
# one at a time, the rest two at a time), fuzzes the PNG loader and the demo
# reader for a minute each, side by side, and checks the package. Prints how
# long each phase took and ends with one line: N passed, M failed.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh" test || exit 1

passed=0
failed=0
timings=()
phase_start=$SECONDS
phase_done() {
  timings+=("$1 $((SECONDS - phase_start)) s")
  phase_start=$SECONDS
}
# Adds a part's counts to the totals.
count() {
  passed=$((passed + $1))
  failed=$((failed + $2))
}

mapfile -t package_flags < <("$root/scripts/package.sh" --flags)
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${package_flags[@]}" ||
  exit 1
phase_done "build/test"
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF ||
  exit 1
phase_done "build/asan"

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

for dir in test asan; do
  echo "== tests in build/$dir"
  log="$root/build/$dir/ctest.log"
  ctest --test-dir "$root/build/$dir" -j2 --output-on-failure --timeout 300 2>&1 | tee "$log"
  # "100% tests passed, 0 tests failed out of 262"
  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$summary" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    count $((total - bad)) "$bad"
  else
    echo "ctest in build/$dir printed no summary" >&2
    count 0 1
  fi
  phase_done "tests in build/$dir"
done

echo "== fuzzing, a minute each, side by side"
"$root/scripts/fuzz_png.sh" 60 &
png_pid=$!
"$root/scripts/fuzz_demo.sh" 60 &
demo_pid=$!
for pid in $png_pid $demo_pid; do
  if wait "$pid"; then count 1 0; else count 0 1; fi
done
phase_done "fuzzing"

echo "== the package"
package_log="$root/build/test/package-check.log"
"$root/scripts/test_package.sh" "$root/build/test" 2>&1 | tee "$package_log"
package_status=${PIPESTATUS[0]}
oks=$(grep -c '^ok: ' "$package_log")
fails=$(grep -c '^FAIL: ' "$package_log")
[ "$package_status" -ne 0 ] && [ "$fails" -eq 0 ] && fails=1
count "$oks" "$fails"
phase_done "package"

echo "== times: $(IFS=,; echo "${timings[*]}" | sed 's/,/, /g'); all $SECONDS s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
