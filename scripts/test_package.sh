#!/usr/bin/env bash
# Builds the .deb (scripts/package.sh) and checks it as a packager and a player
# would, without installing it: unpacked into a temporary root, its layout and
# metadata go through lintian, desktop-file-validate, appstreamcli and man, and
# the installed game is played through its launcher on an X display of our own,
# as the invoking user and, for root, as an unprivileged one.
# Usage: scripts/test_package.sh [BUILD_DIR]   (default: build/package; an already
# configured build, such as ./test.sh's build/test, is packaged as it is)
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
for lib in libc6 liballegro4.4 libgl1 libegl1 libpng16-16 libfreetype6 libsdl2-2.0-0 fonts-dejavu-core; do
    [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "Depends lacks $lib: $depends"
done
# render's FFmpeg libraries, under their current soname's package names.
for lib in libavcodec libavformat libswscale libavutil; do
    [[ ", $depends," =~ ,\ $lib[0-9]+[\ ,] ]] || fail "Depends lacks $lib: $depends"
done

sysroot="$work/root"
dpkg-deb -x "$deb" "$sysroot"
for path in usr/games/quorvane usr/lib/games/quorvane/quorvane \
    usr/games/quorvane-demo usr/lib/games/quorvane/quorvane-demo \
    usr/share/man/man6/quorvane-demo.6.gz usr/share/lintian/overrides/quorvane \
    usr/share/games/quorvane/backgrounds/1.png \
    usr/share/applications/quorvane.desktop usr/share/metainfo/org.example.quorvane.metainfo.xml \
    usr/share/man/man6/quorvane.6.gz usr/share/doc/quorvane/copyright; do
    [ -e "$sysroot/$path" ] || fail "missing /$path"
done
for program in quorvane quorvane-demo; do
    [ "$(readlink "$sysroot/usr/games/$program")" = "../lib/games/quorvane/$program" ] ||
        fail "launcher link $program"
done
[ "$(readlink "$sysroot/usr/lib/games/quorvane/data")" = ../../../share/games/quorvane ] || fail "data link"
# The fonts are fonts-dejavu-core's, linked under the game's names.
fonts=/usr/share/fonts/truetype/dejavu
for link in main.ttf:DejaVuSans.ttf fps.ttf:DejaVuSansMono.ttf; do
    [ "$(readlink "$sysroot/usr/share/games/quorvane/fonts/${link%%:*}")" = "../../../fonts/truetype/dejavu/${link#*:}" ] ||
        fail "font link ${link%%:*}"
    [ "$(dpkg-query -S "$fonts/${link#*:}" 2>&1)" = "fonts-dejavu-core: $fonts/${link#*:}" ] ||
        fail "$fonts/${link#*:} is not fonts-dejavu-core's"
done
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

# No copy of a font Debian ships: no file named like one of the fonts under
# /usr/share/fonts, none with the same bytes under another name.
declare -A sizes=()
while IFS= read -r -d '' file; do
    sizes[$(stat -c %s "$file")]+="$file"$'\n'
done < <(find "$sysroot" -type f -print0)
while IFS= read -r -d '' font; do
    name=$(basename "$font")
    found=$(find "$sysroot" -name "$name")
    [ -z "$found" ] || fail "the package holds a file named like $font: $found"
    while IFS= read -r file; do
        [ -n "$file" ] && cmp -s "$file" "$font" && fail "${file#"$sysroot"} is a copy of $font"
    done <<<"${sizes[$(stat -c %s "$font")]:-}"
done < <(find /usr/share/fonts -type f \( -iname '*.ttf' -o -iname '*.otf' -o -iname '*.ttc' -o -iname '*.pf[ab]' \
    -o -iname '*.pcf*' -o -iname '*.woff*' \) -print0)
[ $status -eq 0 ] && pass "depends on fonts-dejavu-core and holds no copy of a font under /usr/share/fonts"

# The copyright file's patterns name source files (Debian's own parser judges):
# each pattern matches some, every file has a paragraph and every licence its text.
out=$(cd "$root" && { git ls-files 2>/dev/null || find . -path ./build -prune -o -type f -printf '%P\n'; } |
    /usr/bin/python3 -c '
import sys
from debian.copyright import Copyright, globs_to_re
with open(sys.argv[1]) as f:
    c = Copyright(f, strict=True)
names = [n for n in sys.stdin.read().split("\n") if n]
texts = {p.license.synopsis for p in c.all_license_paragraphs()}
for p in c.all_files_paragraphs():
    for pattern in p.files:
        if not any(globs_to_re([pattern]).match(n) for n in names):
            print("pattern", pattern, "names no source file")
for name in names:
    p = c.find_files_paragraph(name)
    if p is None:
        print("no paragraph for", name)
    elif not p.license.text and p.license.synopsis not in texts:
        print("no licence text for", name, p.license.synopsis)
' packaging/copyright 2>&1)
[ -z "$out" ] || fail "copyright: $out"
[ $status -eq 0 ] && pass "copyright: its patterns name source files, each with a licence text"

# --- The metadata, judged by Debian's own tools ---
# Every tag lintian can show, down to the pedantic and experimental ones; the
# overrides installed with the package say why each of theirs is kept.
out=$(lintian --allow-root --pedantic -I -E "$deb" 2>&1) && [ -z "$out" ] || fail "lintian: $out"
out=$(desktop-file-validate "$sysroot/usr/share/applications/quorvane.desktop" 2>&1) && [ -z "$out" ] ||
    fail "desktop-file-validate: $out"
# Beyond its closing line "Validation was successful.", nothing: no info, no pedantic note.
out=$(appstreamcli validate-tree --no-net --pedantic "$sysroot" 2>&1) &&
    [ -z "$(grep -v -e '^$' -e '^. Validation was successful\.$' <<<"$out")" ] || fail "appstreamcli: $out"
# What a software centre shows: the controls, the content rating, notes for
# every version the changelog names, and screenshots that are the game's own
# committed pictures at the sizes the data gives.
out=$(zcat "$sysroot"/usr/share/doc/quorvane/changelog*.gz | /usr/bin/python3 -c '
import re, struct, sys, xml.etree.ElementTree as ET
c = ET.parse(sys.argv[1]).getroot()
controls = sorted(e.text for e in c.findall("supports/control") + c.findall("recommends/control"))
if controls != ["gamepad", "keyboard", "pointing"]:
    print("controls:", controls)
rating = {e.get("id"): e.text for e in c.findall("content_rating/content_attribute")}
if c.find("content_rating").get("type") != "oars-1.1" or rating != {"violence-cartoon": "mild"}:
    print("content rating:", rating)
if c.find("launchable[@type=\"desktop-id\"]").text != "quorvane.desktop":
    print("no launchable quorvane.desktop")
versions = re.findall(r"^quorvane \(([^)]+)\)", sys.stdin.read(), re.M)
releases = {r.get("version"): r for r in c.findall("releases/release")}
if [r.get("version") for r in c.findall("releases/release")] != versions:
    print("releases", list(releases), "differ from the changelog versions", versions)
for v, r in releases.items():
    if r.find("description") is None or not "".join(r.find("description").itertext()).strip():
        print("release", v, "has no notes")
shots = c.findall("screenshots/screenshot")
if not shots or shots[0].get("type") != "default":
    print("no default screenshot first")
for shot in shots:
    image = shot.find("image")
    name = image.text.rsplit("/", 1)[-1]
    try:
        with open(sys.argv[2] + "/" + name, "rb") as f:
            head = f.read(24)
    except OSError as e:
        print("screenshot", name, e)
        continue
    size = struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None
    if size != (int(image.get("width")), int(image.get("height"))):
        print("screenshot", name, "is", size, "not", image.get("width"), "x", image.get("height"))
' "$sysroot/usr/share/metainfo/org.example.quorvane.metainfo.xml" "$root/packaging/screenshots" 2>&1)
[ -z "$out" ] || fail "AppStream data: $out"
for page in quorvane quorvane-demo; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$sysroot/usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man $page: $out"
done
[ $status -eq 0 ] && pass "lintian, desktop-file-validate, appstreamcli, AppStream's content, man"
# Every hardening feature hardening-check knows, control-flow protection included.
out=$(hardening-check "$sysroot/usr/lib/games/quorvane/quorvane" "$sysroot/usr/lib/games/quorvane/quorvane-demo" 2>&1) &&
    pass "hardening-check on both programs" || fail "hardening-check: $out"

# --- Both programs answer --help and --version without a display ---
for program in quorvane quorvane-demo; do
    for arg in --help -h --version; do
        out=$(env -u DISPLAY "$sysroot/usr/games/$program" "$arg" 2>&1) || fail "$program $arg: status $?"
        case "$arg" in
            --version) [ "$out" = "$program $(dpkg-deb -f "$deb" Version)" ] || fail "$program $arg: $out" ;;
            *) [[ "$out" == usage:* ]] || fail "$program $arg: $out" ;;
        esac
    done
done
[ $status -eq 0 ] && pass "--help, -h and --version of both programs"
# Every switch a program's --help shows, its manual page tells of too.
for program in quorvane quorvane-demo; do
    page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$sysroot/usr/share/man/man6/$program.6.gz" 2>/dev/null)
    for switch in $(env -u DISPLAY "$sysroot/usr/games/$program" --help 2>&1 |
        grep -oE '(^|[[ |])--?[a-z][a-z]*' | grep -oE -- '--?[a-z]+' | sort -u); do
        grep -qE -- "(^|[^a-z-])$switch([^a-z]|\$)" <<<"$page" || fail "man $program: no $switch"
    done
done
[ $status -eq 0 ] && pass "the manual pages tell of every switch --help shows"

# --- The installed quorvane-demo renders a video with no display at all ---
# The first second of the committed test demo, its frame count cut to match.
python3 - "$root/tests/demo/played.qvd" "$work/short.qvd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
frames = 85
open(sys.argv[2], "wb").write(data[:16] + struct.pack("<I", frames) + data[20:20 + 11 * frames])
PY
mkdir -p "$sysroot/usr/share/fonts/truetype"
ln -sfn "$fonts" "$sysroot/usr/share/fonts/truetype/dejavu"
if out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$sysroot/usr/games/quorvane-demo" render "$work/short.qvd" \
    "$work/short.webm" 2>&1) && [ "$(head -c 4 "$work/short.webm" | od -An -tx1 | tr -d ' ')" = 1a45dfa3 ]; then
    pass "render without a display makes a WebM video"
else
    fail "render: $out"
fi

# --- cmake --install into a player's prefix: launchers on PATH, no Debian files ---
prefix="$work/prefix"
marker="$work/marker-install"
touch "$marker"
sleep 1
cmake --install "$dir" --prefix "$prefix" >/dev/null
# CMake's own list of what it installed is the one file it writes there. The
# tests may be running in the same folder meanwhile: what they write (ctest's
# Testing/, the test programs' files under tests/, the game's screenshot and
# its .part) is theirs, and may vanish while find walks the folder.
written=$(find "$dir" -ignore_readdir_race -newer "$marker" -type f ! -name install_manifest.txt ! -name 'sshot*.png*' \
    ! -path "$dir/Testing/*" ! -path "$dir/tests/*")
[ -z "$written" ] || fail "cmake --install wrote into the build folder: $written"
for link in main.ttf:DejaVuSans.ttf fps.ttf:DejaVuSansMono.ttf; do
    [ "$(readlink "$prefix/share/games/quorvane/fonts/${link%%:*}")" = "$fonts/${link#*:}" ] ||
        fail "cmake --install: font link ${link%%:*}"
done
grep -qx "Exec=$prefix/bin/quorvane" "$prefix/share/applications/quorvane.desktop" ||
    fail "cmake --install: menu entry does not start $prefix/bin/quorvane"
[ -x "$prefix/bin/quorvane" ] && [ -x "$prefix/bin/quorvane-demo" ] &&
    [ -e "$prefix/lib/games/quorvane/data/cursor.png" ] || fail "cmake --install: launchers or data link"
[ ! -e "$prefix/games" ] && [ ! -e "$prefix/share/lintian" ] || fail "cmake --install: Debian-only files"
[ $status -eq 0 ] && pass "cmake --install under another prefix"

# --- Playing the installed game ---
# With its dependency's fonts where the package's links expect them (linked above).
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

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

# Plays through the launcher as a player with a pictures folder, holds Z, quits
# with Escape: the screenshot lands in the pictures folder, nothing is written
# under the installed tree, and nothing is said. Arguments: a name, then the
# command that runs as that player (empty for the invoking user).
play_installed() {
    local who=$1 uid
    shift
    local home="$work/home-$who"
    mkdir -p "$home/.config" "$home/Pictures"
    echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$home/.config/user-dirs.dirs"
    if [ $# -gt 0 ]; then chown -R 65534:65534 "$home"; fi
    local before=$status marker="$work/marker-$who"
    touch "$marker"
    sleep 1
    "$@" env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin \
        "$sysroot/usr/games/quorvane" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    window=""
    wait_for 900 find_window || true
    if [ -z "$window" ]; then
        fail "$who: the installed game showed no window: $(cat "$work/stderr")"
        return
    fi
    xdotool mousemove --window "$window" 700 520
    xdotool windowfocus "$window"
    local shot="$home/Pictures/sshot.png"
    xdotool keydown z
    wait_for 900 test -s "$shot" || fail "$who: no screenshot in the pictures folder"
    sleep 0.5
    xdotool keyup z
    xdotool keydown Escape
    local game_status=0
    wait_for 600 eval '! kill -0 $game_pid 2>/dev/null' || fail "$who: the game did not end on Escape"
    wait "$game_pid" || game_status=$?
    game_pid=""
    xdotool keyup Escape
    [ "$game_status" -eq 0 ] || fail "$who: exit status $game_status: $(cat "$work/stderr")"
    [[ "$(file -b "$shot")" == "PNG image data, 800 x 600,"* ]] || fail "$who: screenshot: $(file -b "$shot")"
    local written
    written=$(find "$sysroot" -newer "$marker")
    [ -z "$written" ] || fail "$who: the game wrote into its installed tree: $written"
    written=$(find "$home" -name '*.part')
    [ -z "$written" ] || fail "$who: partial files left: $written"
    [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] ||
        fail "$who: a normal run printed: $(cat "$work/stdout" "$work/stderr")"
    if [ $status -eq "$before" ]; then
        pass "installed game as $who: window, screenshot in the pictures folder, nothing under /usr, quiet, clean exit"
    fi
}

play_installed "$(id -un)"
# Root also plays as a user who cannot write the tree at all.
if [ "$(id -u)" -eq 0 ]; then
    play_installed nobody setpriv --reuid=65534 --regid=65534 --clear-groups --
fi

exit $status
