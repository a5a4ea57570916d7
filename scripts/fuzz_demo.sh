#!/usr/bin/env bash
# Builds the demo reader's libFuzzer target with clang (Address- and
# UndefinedBehaviorSanitizer) and runs it for a short while from a few valid
# demos. Prints one line; the full log, the corpus and any crashing input stay
# in build/fuzz/. Usage: scripts/fuzz_demo.sh [SECONDS]   (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz"
mkdir -p "$out/corpus"

# clang and its libFuzzer runtime, when missing (as deps.sh installs the rest).
probe="$out/probe.cpp"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe"
if ! clang++ -fsanitize=fuzzer "$probe" -o "$out/probe" 2>/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends clang libclang-rt-dev ||
    $sudo apt-get install -y -q --no-install-recommends clang "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
fi

clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$root/fuzz/demo_fuzz.cpp" "$root/src/demo/demofile.cpp" \
  "$root/src/ol/core/File.cpp" "$root/src/ol/core/linux/File.cpp" "$root/src/ol/core/linux/System.cpp" \
  -o "$out/demo_fuzz"

# Seeds: the committed demos, and their first frames alone.
for demo in "$root"/tests/demo/*.qvd "$root"/bench/*.qvd; do
  [ -e "$demo" ] || continue
  name=$(basename "$demo" .qvd)
  cp "$demo" "$out/corpus/$name.qvd"
  head -c 130 "$demo" >"$out/corpus/$name-head.qvd"
done

exec "$root/scripts/run_fuzzer.sh" demo "$out" "$seconds" -max_len=4096
