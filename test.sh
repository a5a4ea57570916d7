#!/usr/bin/env bash
# Builds the game twice: plain, with Debian's packaging flags so that the package
# is cut from this same build, and with Address- and UndefinedBehaviorSanitizer;
# and a third time for Windows, whose tests run under Wine.
# Runs every test of the plain build, and every test but the long window
# scenarios of the sanitizer build (tests/sanitized.cmake), fuzzes the PNG loader
# and the demo reader, checks the package and that the sources follow
# .clang-format (scripts/check_format.sh). Each build's tests have two virtual X
# displays of their own, each window test one to itself while the other tests
# run beside them; the parts overlap wherever they need different things (the plain
# build's tests run while the sanitizer build compiles). Prints how long each
# part took and the processor time it used, and ends with one line:
# N passed, M failed.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh" test || exit 1
logs="$root/build/test-logs"
rm -rf "$logs"
mkdir -p "$logs"

start=$SECONDS
pids=()
cleanup() {
  for pid in "${pids[@]}"; do pkill -P "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
  return 0
}
trap cleanup EXIT

# Runs a part in the background: its output goes to $logs/NAME.log, its exit
# status to $logs/NAME.status, its start and end (seconds) to $logs/NAME.time
# and the processor time it took (bash's times) to $logs/NAME.cpu.
part() {
  local name=$1
  shift
  (
    local t0=$SECONDS
    "$@" >"$logs/$name.log" 2>&1
    echo $? >"$logs/$name.status"
    echo "$t0 $SECONDS" >"$logs/$name.time"
    times >"$logs/$name.cpu"
  ) &
  pids+=($!)
  eval "pid_${name//[^a-z]/_}=$!"
}
# Seconds from the children's line of bash's times ("3m24.449s 0m50.999s",
# user and system).
cpu_seconds() {
  awk 'NR == 2 { n = 0; for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] }
                 printf "%d", n }' "$1"
}
finish() {
  local var="pid_${1//[^a-z]/_}"
  wait "${!var}"
  echo "== $1 ($(awk '{print $2 - $1}' "$logs/$1.time") s, processor $(cpu_seconds "$logs/$1.cpu") s," \
    "status $(cat "$logs/$1.status"))"
  cat "$logs/$1.log"
}

# intercept_tls_get_addr=0: LLVM's sanitizer runtime before 17 (and GCC 12's) takes a
# dynamic TLS block that malloc placed 16 bytes into a page for an old glibc's
# block header and records the two words before it as a range; the GL driver's
# blocks land there now and then, and LeakSanitizer's exit scan then faults on
# that range ("Tracer caught signal 11"). Leaks are still checked; only the
# dlopened driver's dynamic TLS (its libraries are suppressed) goes unscanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# A build's tests on COUNT virtual displays of their own (further arguments go
# to ctest): each server picks a free number and tells it, and ctest hands the
# displays out to the window tests, one test to a display, with one more test
# running beside them; failures are shown in full.
run_tests() {
  local dir=$1 count=$2 displays=() servers=() status n pool=""
  shift 2
  for n in $(seq "$count"); do
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$logs/display_${dir}_$n" \
      >/dev/null 2>&1 &
    servers+=($!)
  done
  for n in $(seq "$count"); do
    for _ in $(seq 300); do
      [ -s "$logs/display_${dir}_$n" ] && break
      sleep 0.1
    done
    if [ ! -s "$logs/display_${dir}_$n" ]; then
      echo "no virtual X display"
      kill "${servers[@]}"
      return 1
    fi
    displays+=("$(cat "$logs/display_${dir}_$n")")
    pool+="${pool:+, }{\"id\": \"${displays[-1]}\", \"slots\": 1}"
  done
  cat >"$logs/displays_$dir.json" <<JSON
{"version": {"major": 1, "minor": 0}, "local": [{"display": [$pool]}]}
JSON
  # One rasteriser thread per game: the tests run several at once on few
  # cores, where more threads only add work (the pictures are the same).
  LP_NUM_THREADS=1 DISPLAY=":${displays[0]}" ctest --test-dir "$root/build/$dir" -j$((count + 1)) \
    --output-on-failure --timeout 300 --resource-spec-file "$logs/displays_$dir.json" "$@"
  status=$?
  kill "${servers[@]}"
  return $status
}

# The Windows build (its libraries cached outside the clone) compiles beside
# the Linux one; its tests run under Wine once the Linux programs are there to
# compare with (scripts/windows_test.sh).
part build_windows "$root/scripts/windows_test.sh" build "$root/build/windows"
mapfile -t package_flags < <("$root/scripts/package.sh" --flags)
part build_test "$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "${package_flags[@]}"
finish build_test
[ "$(cat "$logs/build_test.status")" -eq 0 ] || exit 1

# Window tests wait on the game as much as they work, so the plain build's run
# four at once; the sanitizer build's few take two displays.
part tests_test run_tests test 4
# The sanitizer build is clang's: it compiles the same code in half the time
# GCC takes with the sanitizers (the plain build and the package stay GCC's).
# Its soak plays fewer frames: it seeks memory faults along the paths a run
# takes, which a dozen runs cover. It compiles file by file, not as a unity
# build: a file that compiles only beside another of its batch (a missing
# include, a using declaration it borrows) fails here as it would in a
# packager's plain build.
part build_asan "$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DQV_SANITIZE=ON -DQV_BENCH=OFF -DQV_SOAK_FRAMES=30000 \
  -DCMAKE_UNITY_BUILD=OFF
finish build_asan
# The sanitizer build runs every test but the long window scenarios and the
# long runs without a window, which the plain build runs (tests/sanitized.cmake
# names the window tests it keeps and labels the long runs).
# ctest adds the labels sanitized.cmake gives to those a test had, so the smoke
# set still carries window: it runs in a pass of its own.
asan_tests() {
  local status=0
  run_tests asan 2 -LE '^(window|long)$' || status=1
  run_tests asan 2 -L window-smoke || status=1
  return $status
}
[ "$(cat "$logs/build_asan.status")" -eq 0 ] && part tests_asan asan_tests
part package "$root/scripts/test_package.sh" "$root/build/test"
part format "$root/scripts/check_format.sh"
finish build_windows
[ "$(cat "$logs/build_windows.status")" -eq 0 ] &&
  part tests_windows "$root/scripts/windows_test.sh" test "$root/build/windows" "$root/build/test"
# A short fuzz of each reader, on top of the damaged files the tests feed them;
# scripts/fuzz_*.sh take longer runs by hand.
part fuzz_png "$root/scripts/fuzz_png.sh" 15
part fuzz_demo "$root/scripts/fuzz_demo.sh" 15
finish tests_test
finish package
finish format
finish fuzz_png
finish fuzz_demo
[ "$(cat "$logs/build_asan.status")" -eq 0 ] && finish tests_asan
[ "$(cat "$logs/build_windows.status")" -eq 0 ] && finish tests_windows

passed=0
failed=0
count() {
  passed=$((passed + $1))
  failed=$((failed + $2))
}
# ctest closes with "100% tests passed, 0 tests failed out of 262".
# Each ctest pass of a part closes with one such line: test has one, asan
# two, windows two (its test programs' line, then ctest's).
for part_passes in test:1 asan:2 windows:2; do
  dir=${part_passes%:*}
  mapfile -t summaries < <(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' \
    "$logs/tests_$dir.log" 2>/dev/null)
  for summary in "${summaries[@]}"; do
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    count $((total - bad)) "$bad"
  done
  if [ "${#summaries[@]}" -lt "${part_passes#*:}" ]; then
    echo "the tests of build/$dir did not finish"
    count 0 1
  fi
done
for name in fuzz_png fuzz_demo format; do
  if [ "$(cat "$logs/$name.status")" -eq 0 ]; then count 1 0; else count 0 1; fi
done
oks=$(grep -c '^ok: ' "$logs/package.log")
fails=$(grep -c '^FAIL: ' "$logs/package.log")
[ "$(cat "$logs/package.status")" -ne 0 ] && [ "$fails" -eq 0 ] && fails=1
count "$oks" "$fails"
# The Windows programs' digests beside the Linux ones.
count "$(cat "$logs/tests_windows.log" 2>/dev/null | grep -c '^ok: ')" \
  "$(cat "$logs/tests_windows.log" 2>/dev/null | grep -c '^FAIL: ')"

times >"$logs/all.cpu"
echo "== all $((SECONDS - start)) s, processor $(cpu_seconds "$logs/all.cpu") s; logs in build/test-logs/"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
