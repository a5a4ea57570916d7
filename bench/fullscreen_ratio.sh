#!/usr/bin/env bash
# Replays the heavy demo as fast as it goes on a 2560x1440 virtual display of
# its own, in an 800x600 window, at -scale 2 and full screen, one run each,
# and prints each rate and the full screen's share of the window's.
# Usage: bench/fullscreen_ratio.sh [BUILD_DIR] [DEMO]
set -euo pipefail
build=${1:-build/test}
demo=${2:-bench/heavy.qvd}
player=$(cd "$build" && pwd)/quorvane-demo
tmp=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 2560x1440x24 -noreset -nolisten tcp 3>"$tmp/display" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
fps() {  # the replay's rate, from the summary line of quorvane-demo time
  "$player" time "$demo" "$@" | awk '/^time / {for (i = 1; i < NF; ++i) if ($(i + 1) ~ /^fps/) print $i}'
}
window=$(fps)
scaled=$(fps -scale 2)
full=$(fps -f)
echo "800x600 window: $window fps"
echo "-scale 2:       $scaled fps"
echo "full screen:    $full fps"
awk -v w="$window" -v f="$full" 'BEGIN {printf "full screen / window: %.2f\n", f / w}'
