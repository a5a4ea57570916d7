#!/usr/bin/env bash
# A key's way to the picture: the game against a small SDL2+GL program paced
# alike (bench/sdl_pause.cpp), on a virtual display of their own, taking turns
# for ROUNDS rounds of TRIALS pauses and resumes each (bench/key_latency.cpp).
# Usage: bench/key_latency.sh [BUILD_DIR] [TRIALS] [ROUNDS] [OTHER_GAME]
# OTHER_GAME, another build's quorvane, is measured in the same rounds.
# Prints each program's median and 90th percentile of both, and the game's
# medians over SDL2's.
set -euo pipefail
build=$(cd "${1:-build/test}" && pwd)
trials=${2:-40}
rounds=${3:-3}
other=${4:-}
tmp=$(mktemp -d)
program_pid=
trap 'kill $program_pid $xvfb_pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp 3>"$tmp/display" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")

# measure NAME COMMAND...: one round of the program, its lines kept in NAME.
measure() {
  local name=$1 window=
  shift
  "$@" 2>>"$tmp/$name.log" &
  program_pid=$!
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | tail -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$name: no window"; cat "$tmp/$name.log"; exit 1; }
  sleep 1
  "$build/key_latency" "$window" "$trials" | grep -E '^(pause|resume) ' >>"$tmp/$name"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# summary NAME KIND: the median and the 90th percentile, in ms.
summary() {
  grep "^$2 " "$tmp/$1" | cut -d' ' -f2 | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f %.2f\n", v[int((NR + 1) / 2)], v[int(0.9 * NR + 0.5)] }'
}

names=(game sdl2)
for round in $(seq "$rounds"); do
  measure game "$build/quorvane"
  [ -z "$other" ] || measure other "$other"
  measure sdl2 "$build/sdl_pause"
done
[ -z "$other" ] || names=(game other sdl2)
for name in "${names[@]}"; do
  read -r pm p90 < <(summary "$name" pause)
  read -r rm r90 < <(summary "$name" resume)
  printf '%-5s pause %6.2f ms (90th %6.2f)   resume %6.2f ms (90th %6.2f)\n' "$name" "$pm" "$p90" "$rm" "$r90"
done
read -r gp _ < <(summary game pause); read -r gr _ < <(summary game resume)
read -r sp _ < <(summary sdl2 pause); read -r sr _ < <(summary sdl2 resume)
awk -v gp="$gp" -v gr="$gr" -v sp="$sp" -v sr="$sr" -v n=$((trials * rounds)) \
  'BEGIN { printf "game / sdl2 medians: pause %.2fx, resume %.2fx (%d presses each)\n", gp / sp, gr / sr, n }'
