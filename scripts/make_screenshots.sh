#!/usr/bin/env bash
# Makes the screenshots the AppStream data shows (packaging/screenshots/), as
# a player makes them: the built game plays on an X server of our own, driven
# by xdotool, and each picture is the one the game itself saves on Z.
# Usage: scripts/make_screenshots.sh [BUILD_DIR]   (default: build/test)
# The game saves sshot.png beside itself: run it while no test holds Z there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/test}")
game="$build/quorvane"
shot="$build/sshot.png"
out="$root/packaging/screenshots"
[ -x "$game" ] || { echo "no game at $game" >&2; exit 1; }

work=$(mktemp -d /tmp/qv_screens.XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
    # Each step whatever the one before did: a game already gone must not
    # keep the server alive.
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [ -s "$work/game.log" ]; then cat "$work/game.log" >&2; fi
    rm -rf "$work"
}
trap cleanup EXIT

env --default-signal Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
setxkbmap -layout us

wait_for() { # seconds command...
    local limit=$(($1 * 10))
    shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
# Holds Z until the game has saved a picture, then keeps it as $1.
save_as() {
    rm -f "$shot"
    xdotool keydown z
    wait_for 30 test -s "$shot" || { echo "no screenshot for $1" >&2; exit 1; }
    xdotool keyup z
    sleep 0.2
    cp "$shot" "$out/$1"
}

env --default-signal "$game" >"$work/game.log" 2>&1 &
game_pid=$!
# A search fails when a window it looks at goes meanwhile: tried again.
window=""
find_window() {
    window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | tail -n 1) || true
    [ -n "$window" ]
}
wait_for 60 find_window || { echo "no window" >&2; exit 1; }
sleep 1
xdotool mousemove --window "$window" 500 200 windowfocus "$window"
sleep 2

# A few seconds of play, firing all round while the ship circles: short, as
# chasers soon reach a ship so steered.
mkdir -p "$out"
xdotool mousedown 1
for step in $(seq 0 23); do
    case $((step / 6 % 4)) in
        0) key=d ;; 1) key=s ;; 2) key=a ;; *) key=w ;;
    esac
    xdotool keydown "$key"
    angle=$((step * 30))
    x=$(awk -v a="$angle" 'BEGIN { printf "%d", 400 + 220 * cos(a * 3.14159 / 180) }')
    y=$(awk -v a="$angle" 'BEGIN { printf "%d", 300 + 180 * sin(a * 3.14159 / 180) }')
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.12
    xdotool keyup "$key"
done
save_as play.png
xdotool mouseup 1

xdotool keydown p
sleep 0.1
xdotool keyup p
sleep 0.5
save_as paused.png
xdotool keydown Escape
wait "$game_pid" || true
game_pid=""
echo "saved $out/play.png and $out/paused.png"
