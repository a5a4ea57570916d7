#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format: lists each file that does
# not, and fails if there is one. With --fix, formats them instead.
# Usage: scripts/check_format.sh [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Left as they are: a generated table, and files not formatted yet (each
# leaves this list once it is).
unchecked=(
  src/ol/core/ElementaryTables.h
  src/ol/gl/linux/ServerScale.cpp
  src/ol/gl/Setup.cpp
  src/platform/linux/keyplaces.cpp
  src/platform/pads.cpp
  src/platform/linux/screensaver.cpp
  tests/game/linux/live_pad_test.cpp
  tests/render/render_test.cpp
  tests/window/desktop_e2e_test.cpp
  tests/window/desktop_window_test.cpp
  tests/window/key_places_test.cpp
  tests/window/live_pad_window_test.cpp
)
files=()
while IFS= read -r f; do
  skip=0
  for u in "${unchecked[@]}"; do [ "$f" = "$u" ] && skip=1; done
  [ $skip -eq 0 ] && files+=("$f")
done < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
# One run over every file: it names each place that differs, and fails.
status=0
out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
bad=$(sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
if [ -n "$bad" ]; then
  sed 's/^/not formatted: /' <<<"$bad"
  echo "(scripts/check_format.sh --fix formats them)"
  exit 1
fi
if [ $status -ne 0 ]; then
  echo "$out"
  exit 1
fi
echo "ok: ${#files[@]} files formatted"
