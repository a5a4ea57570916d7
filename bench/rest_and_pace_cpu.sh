#!/usr/bin/env bash
# Measures the CPU a player's game takes while it plays (paced where the
# driver has no swap control) and while it is paused, on a virtual display of
# its own. Usage: bench/rest_and_pace_cpu.sh [BUILD_DIR] [SECONDS]
# Prints each as a share of one core, all threads counted.
set -euo pipefail
build=${1:-build/test}
seconds=${2:-5}
game=$(cd "$build" && pwd)/quorvane
tmp=$(mktemp -d)
trap 'kill $game_pid $xvfb_pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp 3>"$tmp/display" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
"$game" -v 2>"$tmp/log" &
game_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --pid "$game_pid" --name Quorvane 2>/dev/null | tail -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; cat "$tmp/log"; exit 1; }
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
share() {  # CPU share of one core over $seconds
  local before after
  before=$(ticks); sleep "$seconds"; after=$(ticks)
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.1f%%", 100 * t / hz / s }'
}
echo "pacing: $(grep -o 'frames are paced.*' "$tmp/log" || echo unknown)"
# Paused first: left alone for long, the ship does not survive its enemies.
xdotool key --window "$window" p
sleep 1
echo "paused:  $(share) of one core"
xdotool key --window "$window" p
seconds=3
echo "playing: $(share) of one core"
