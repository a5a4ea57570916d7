#!/usr/bin/env bash
# Fuzzes the PNG pair loader (ol::LoadImagePair) with libFuzzer under
# Address- and UndefinedBehaviorSanitizer for the given seconds (default 60),
# seeded from the images the generator draws. Prints one line; the full log,
# the corpus and any crashing input stay in build/fuzz/png/.
# Usage: scripts/fuzz_png.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz/png"
mkdir -p "$out/corpus" "$out/data"

core=("$root"/src/ol/core/*.cpp "$root"/src/ol/core/linux/*.cpp)
png_flags=$(pkg-config --cflags --libs libpng)
# shellcheck disable=SC2086
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" "$root/fuzz/png_fuzz.cpp" "${core[@]}" $png_flags -o "$out/png_fuzz"
# shellcheck disable=SC2086
clang++ -std=c++17 -O1 -I "$root/src" "$root/tools/gen_assets.cpp" "${core[@]}" $png_flags \
  -o "$out/gen_assets"
"$out/gen_assets" "$out/data" >/dev/null

# One seed per pair the game loads: the colour file's length, it, the alpha file.
be32() { local i; for i in 24 16 8 0; do printf '%b' "\\0$(printf %o $(($1 >> i & 255)))"; done; }
while IFS= read -r alpha; do
  colour=${alpha%_a.png}.png
  [ -f "$colour" ] || continue
  seed="$out/corpus/seed_$(basename "$(dirname "$alpha")")_$(basename "$colour")"
  { be32 "$(stat -c %s "$colour")"; cat "$colour" "$alpha"; } >"$seed"
done < <(find "$out/data" -name '*_a.png' | sort)

exec "$root/scripts/run_fuzzer.sh" png "$out" "$seconds" -close_fd_mask=2
