#!/usr/bin/env bash
# Builds the .deb and checks it as a packager and a player would, without
# installing it: unpacked into a temporary root, its layout and metadata go
# through lintian, desktop-file-validate, appstreamcli and man, and the
# installed game is played through its launcher on an X display of our own.
# Usage: scripts/test_package.sh [BUILD_DIR]   (default: build/package)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build/package}")
deb=$("$root/scripts/package.sh" "$dir" | tail -n 1)

work=$(mktemp -d /tmp/qv_package.XXXXXX)
chmod 755 "$work"
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
pass() { echo "ok: $*"; }

# --- The package and its layout ---
echo "== $deb"
case "$(basename "$deb")" in
    quorvane_*_"$(dpkg --print-architecture)".deb) pass "file name" ;;
    *) fail "file name $(basename "$deb")" ;;
esac
[ "$(dpkg-deb -f "$deb" Section)" = games ] && pass "section games" || fail "section"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 liballegro4.4 libgl1 libpng16-16 libfreetype6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

sysroot="$work/root"
dpkg-deb -x "$deb" "$sysroot"
for path in usr/games/quorvane usr/lib/games/quorvane/quorvane \
    usr/share/games/quorvane/backgrounds/1.png usr/share/games/quorvane/fonts/main.ttf \
    usr/share/applications/quorvane.desktop usr/share/metainfo/quorvane.metainfo.xml \
    usr/share/man/man6/quorvane.6.gz usr/share/doc/quorvane/copyright \
    usr/share/doc/quorvane/LICENSE-DejaVu.txt; do
    [ -e "$sysroot/$path" ] || fail "missing /$path"
done
[ "$(readlink "$sysroot/usr/games/quorvane")" = ../lib/games/quorvane/quorvane ] || fail "launcher link"
[ "$(readlink "$sysroot/usr/lib/games/quorvane/data")" = ../../../share/games/quorvane ] || fail "data link"
for size in 48 64 128 256; do
    icon="$sysroot/usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png"
    [[ "$(file -b "$icon" 2>&1)" == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
        fail "icon $size: $(file -b "$icon" 2>&1)"
done
grep -qx "Exec=/usr/games/quorvane" "$sysroot/usr/share/applications/quorvane.desktop" ||
    fail "menu entry does not start /usr/games/quorvane"
# Nothing installed may name the tree it was built in.
control="$work/control"
dpkg-deb -e "$deb" "$control"
for tree in "$root" "$dir"; do
    found=$(grep -rlF -- "$tree" "$sysroot" "$control" || true)
    [ -z "$found" ] || fail "build path $tree in: $found"
done
[ $status -eq 0 ] && pass "layout, links, icons and no build paths"

# --- The metadata, judged by Debian's own tools ---
lintian_out=$(lintian --allow-root --fail-on error,warning --info "$deb" 2>&1) ||
    fail "lintian: $lintian_out"
[ -n "$lintian_out" ] && echo "$lintian_out"
out=$(desktop-file-validate "$sysroot/usr/share/applications/quorvane.desktop" 2>&1) && [ -z "$out" ] ||
    fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$sysroot/usr/share/metainfo/quorvane.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $out"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$sysroot/usr/share/man/man6/quorvane.6.gz" 2>&1 >/dev/null)
[ -z "$out" ] || fail "man: $out"
[ $status -eq 0 ] && pass "lintian, desktop-file-validate, appstreamcli, man"

# --- cmake --install into another prefix names that prefix in the menu ---
prefix="$work/prefix"
cmake --install "$dir" --prefix "$prefix" >/dev/null
grep -qx "Exec=$prefix/games/quorvane" "$prefix/share/applications/quorvane.desktop" ||
    fail "cmake --install: menu entry does not start $prefix/games/quorvane"
[ -x "$prefix/games/quorvane" ] && [ -e "$prefix/lib/games/quorvane/data/cursor.png" ] ||
    fail "cmake --install: launcher or data link"

# --- Playing the installed game ---
# A player without write access to the game's folder: as root, the game runs
# as nobody; otherwise its folder is made read-only.
home="$work/home"
mkdir -p "$home/.config" "$home/Pictures"
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$home/.config/user-dirs.dirs"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$home"
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
    chmod -R a-w "$sysroot/usr/lib/games/quorvane"
fi

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

"${as_player[@]}" env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin \
    "$sysroot/usr/games/quorvane" >/dev/null 2>"$work/stderr" &
game_pid=$!
# Slow machines start the game in seconds, not milliseconds.
wait_for() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
window=""
find_window() {
    window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || ! kill -0 "$game_pid" 2>/dev/null
}
wait_for 900 find_window || true
if [ -z "$window" ]; then
    fail "the installed game showed no window: $(cat "$work/stderr")"
else
    xdotool mousemove --window "$window" 700 520
    xdotool windowfocus "$window"
    shot="$home/Pictures/sshot.png"
    xdotool keydown z
    wait_for 900 test -s "$shot" || fail "no screenshot in the pictures folder"
    sleep 0.5
    xdotool keyup z
    xdotool keydown Escape
    game_status=0
    wait_for 600 eval '! kill -0 $game_pid 2>/dev/null' || fail "the game did not end on Escape"
    wait "$game_pid" || game_status=$?
    game_pid=""
    xdotool keyup Escape
    [ "$game_status" -eq 0 ] || fail "exit status $game_status: $(cat "$work/stderr")"
    [[ "$(file -b "$shot")" == "PNG image data, 800 x 600,"* ]] || fail "screenshot: $(file -b "$shot")"
    [ ! -e "$sysroot/usr/lib/games/quorvane/sshot.png" ] || fail "screenshot beside a read-only game"
    parts=$(find "$home" "$sysroot" -name '*.part')
    [ -z "$parts" ] || fail "partial files left: $parts"
    said=$(grep '^quorvane: ' "$work/stderr" || true)
    if [ "$(printf '%s\n' "$said" | grep -c .)" -ne 1 ] || [[ "$said" != *"screenshots go to $shot"* ]]; then
        fail "expected one line saying where screenshots go, got: $(cat "$work/stderr")"
    fi
    [ $status -eq 0 ] && pass "installed game: window, screenshot in $home/Pictures, clean exit"
fi

exit $status
