#!/usr/bin/env bash
# The Windows game in a window, under Wine on a virtual X display of its own
# with a window manager, as a player sees it: its first frames show the HUD
# and the ship; F11 makes it a borderless window over the whole screen, the
# view scaled into it between black bars; a demo recorded by the Windows
# demo program in a window, driven by keys held down, replays on Linux (and
# on Windows) to the digest its recording ended on; on a French layout the
# keys at W's and A's places are recorded as W and A (tests/demo_keys reads
# the demo).
# Prints one "ok: ..." or "FAIL: ..." line a check.
# Usage: scripts/windows_window_test.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
# WINEPREFIX must name a made prefix that is this run's alone: Wine's desktop
# keeps the X display its first windowed program had.
set -uo pipefail
windows=$(realpath "$1")
linux=$(realpath "$2")
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d /tmp/qv_winwindow.XXXXXX)
servers=()
cleanup() {
  [ ${#servers[@]} -gt 0 ] && kill "${servers[@]}" 2>/dev/null
  [ -n "${QV_KEEP:-}" ] || rm -rf "$work"
  return 0
}
trap cleanup EXIT
status=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  status=1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
servers+=($!)
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: no virtual X display"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
env --default-signal openbox >/dev/null 2>&1 &
servers+=($!)

# The window of a program just started: xdotool waits for it to be mapped.
window_of() {
  timeout 60 xdotool search --sync --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1
}
size_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: //p'; }
place_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Position: \([0-9,-]*\).*/\1/p'; }
# Waits until the window whose id is the first argument has the size given.
await_size() {
  for _ in $(seq 100); do
    [ "$(size_of "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# How many pixels of the window's rectangle at WxH+X+Y pass the test (r, g, b
# from 0 to 1). A window gone meanwhile makes import ask for a click instead:
# the time limit ends that wait.
count() {
  timeout 10 import -window "$1" -crop "$2" +repage png:- 2>/dev/null |
    convert png:- -fx "$3 ? 1 : 0" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
white='r > 0.75 && g > 0.75 && b > 0.75'
# The ship: its orange ring and glow.
orange='r > 0.7 && g > 0.3 && g < 0.85 && b < 0.35'
# Waits until the test holds for more than floor pixels: at most a minute, or
# until the program whose id is the fifth argument has ended.
wait_for() {
  local win=$1 rect=$2 test=$3 floor=$4 program=${5:-} n=0
  for _ in $(seq 120); do
    n=$(count "$win" "$rect" "$test")
    [ "${n:-0}" -gt "$floor" ] && { echo "$n"; return 0; }
    [ -n "$program" ] && ! kill -0 "$program" 2>/dev/null && break
    sleep 0.5
  done
  echo "${n:-0}"
  return 1
}

# The game: 800x600, the HUD's white lines at the top-left, the ship at the
# middle; sized by the window manager, it places the view between bars and
# keeps to its least size; F11 covers the screen and brings the window back.
timeout 120 "$wine" "$windows/quorvane.exe" >"$work/game.log" 2>&1 &
game=$!
win=$(window_of)
if [ -z "$win" ]; then
  fail "the Windows game shows no window: $(tr -d '\r' <"$work/game.log")"
else
  [ "$(size_of "$win")" = 800x600 ] && pass "the Windows game's window is 800x600" ||
    fail "the Windows game's window is $(size_of "$win"), not 800x600"
  n=$(wait_for "$win" 200x70+0+0 "$white" 100 "$game") && pass "the Windows game draws the HUD ($n white pixels)" ||
    fail "no HUD at the window's top-left ($n white pixels)"
  n=$(count "$win" 100x100+350+250 "$orange")
  [ "${n:-0}" -gt 40 ] && pass "the Windows game draws the ship ($n orange pixels)" ||
    fail "no ship at the window's middle ($n orange pixels)"
  # Wider than the view: the view at 1:1 between bars of 100 columns.
  xdotool windowsize "$win" 1000 600 >/dev/null 2>&1
  if await_size "$win" 1000x600; then
    n=$(wait_for "$win" 200x70+100+0 "$white" 100 "$game") && pass "sized to 1000x600, the HUD moves with the view ($n white pixels)" ||
      fail "sized to 1000x600, no HUD at the view's top-left ($n white pixels)"
    n=$(count "$win" 100x600+0+0 'r > 0.05 || g > 0.05 || b > 0.05')
    [ "${n:-1}" -eq 0 ] && pass "sized to 1000x600, the bar left of the view is black" ||
      fail "sized to 1000x600, $n pixels of the bar left of the view are not black"
  else
    fail "the window manager cannot size the Windows game's window: it stays at $(size_of "$win")"
  fi
  # Smaller than its least size (half the view): it grows back to 400x300,
  # the view at half size filling it, the FPS line at its top-right.
  xdotool windowsize "$win" 200 150 >/dev/null 2>&1
  if await_size "$win" 400x300; then
    pass "sized to 200x150, the window keeps to its least size, 400x300"
    n=$(wait_for "$win" 80x40+320+0 "$white" 5 "$game") && pass "at 400x300 the view fills the window ($n white pixels at its top-right)" ||
      fail "at 400x300 no HUD at the window's top-right ($n white pixels)"
  else
    fail "sized to 200x150, the window is $(size_of "$win"), not its least size 400x300"
  fi
  xdotool windowsize "$win" 800 600 >/dev/null 2>&1
  await_size "$win" 800x600
  framed=$(place_of "$win")
  # F11, held until the window covers the screen.
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  xdotool keydown F11
  for _ in $(seq 100); do
    [ "$(size_of "$win")" = 1280x1024 ] && break
    sleep 0.2
  done
  xdotool keyup F11
  if [ "$(size_of "$win")" = 1280x1024 ]; then
    pass "F11 makes the window cover the screen"
    # The view at 1.6 times, 1280x960 between bars of 32 rows.
    n=$(wait_for "$win" 320x100+0+32 "$white" 250 "$game") && pass "full screen, the HUD is scaled with the view ($n white pixels)" ||
      fail "full screen, no HUD at the view's top-left ($n white pixels)"
    n=$(count "$win" 1280x32+0+0 'r > 0.05 || g > 0.05 || b > 0.05')
    [ "${n:-1}" -eq 0 ] && pass "full screen, the bar above the view is black" ||
      fail "full screen, $n pixels of the bar above the view are not black"
    xdotool keydown F11
    await_size "$win" 800x600
    xdotool keyup F11
    [ "$(size_of "$win") $(place_of "$win")" = "800x600 $framed" ] &&
      pass "F11 again brings the window back to 800x600 at $framed" ||
      fail "F11 again leaves the window at $(size_of "$win") at $(place_of "$win"), not 800x600 at $framed"
  else
    fail "F11 leaves the window at $(size_of "$win")"
  fi
  xdotool keydown Escape
  wait "$game"
  xdotool keyup Escape
fi
kill "$game" 2>/dev/null

# A demo recorded in a window: the ship steered and firing, then Escape.
timeout 120 "$wine" "$windows/quorvane-demo.exe" record "$work/windows.qvd" >"$work/record.log" 2>&1 &
recorder=$!
win=$(window_of)
if [ -z "$win" ]; then
  fail "the Windows demo program shows no window: $(tr -d '\r' <"$work/record.log")"
else
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  xdotool mousemove --window "$win" 600 200
  for key in w d s a; do
    xdotool keydown $key
    sleep 0.4
    xdotool keyup $key
  done
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  xdotool keydown Escape
  wait "$recorder"
  xdotool keyup Escape
  recorded=$(tr -d '\r' <"$work/record.log" | grep -o 'digest [0-9a-f]*' | tail -n 1)
  replayed=$("$linux/quorvane-demo" play "$work/windows.qvd" --headless | grep -o 'digest [0-9a-f]*' | tail -n 1)
  again=$("$wine" "$windows/quorvane-demo.exe" play "$work/windows.qvd" --headless | tr -d '\r' |
    grep -o 'digest [0-9a-f]*' | tail -n 1)
  if [ -n "$recorded" ] && [ "$recorded" = "$replayed" ] && [ "$recorded" = "$again" ]; then
    pass "a demo recorded in a Windows window replays on Linux and Windows to its $recorded"
  else
    fail "a demo recorded in a Windows window: recorded '$recorded', Linux '$replayed', Windows '$again'"
  fi
fi
kill "$recorder" 2>/dev/null

# Keys by place: on a French layout the keys where W and A stand on an
# American one say Z and Q. Held while the Windows demo program records, the
# demo holds the steering bits of W's and A's places and not the screenshot's;
# the view follows the ship, so its pixels cannot tell where it went.
setxkbmap -layout fr
timeout 120 "$wine" "$windows/quorvane-demo.exe" record "$work/french.qvd" >"$work/french.log" 2>&1 &
recorder=$!
win=$(window_of)
if [ -z "$win" ]; then
  fail "the Windows demo program shows no window on a French layout: $(tr -d '\r' <"$work/french.log")"
else
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  wait_for "$win" 200x70+0+0 "$white" 100 "$recorder" >/dev/null
  for key in z q; do
    xdotool keydown "$key"
    sleep 0.5
    xdotool keyup "$key"
  done
  xdotool keydown Escape
  wait "$recorder"
  xdotool keyup Escape
  held=$("$linux/tests/demo_keys" "$work/french.qvd" 2>&1 | tr '\n' ' ')
  has() { grep -qw "$1" <<<"$held"; }
  if ! has W || ! has A; then
    fail "on a French layout, the keys at W's and A's places were not taken as W and A (held: $held)"
  elif has Z; then
    fail "on a French layout, the key at W's place took a screenshot too (held: $held)"
  else
    pass "on a French layout, the keys at W's and A's places steer as W and A (held: $held)"
  fi
fi
kill "$recorder" 2>/dev/null
exit $status
