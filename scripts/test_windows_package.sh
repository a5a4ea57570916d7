#!/usr/bin/env bash
# Builds the Windows installer and zip (scripts/windows_package.sh) twice and
# checks them as a Windows packager and player would: the same to the byte
# both times, the zip's contents, and under Wine the installer installing for
# all users into Program Files with a Start-menu entry and an uninstall entry,
# the installed game starting, and the uninstaller leaving nothing of its own
# behind (a file the player left in the folder stays, and so does the folder).
# Prints one "ok: ..." or "FAIL: ..." line a check.
# Usage: scripts/test_windows_package.sh WINDOWS_BUILD_DIR
# Its Wine prefix is its own, or QV_WINEPREFIX's, made by the caller for
# this run alone: waiting for the uninstaller (which runs a copy of itself)
# means waiting for every Wine process of the prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")

work=$(mktemp -d /tmp/qv_winpackage.XXXXXX)
prefix=${QV_WINEPREFIX:-$work/prefix}
cleanup() {
  [ -n "${QV_WINEPREFIX:-}" ] || WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
pass() { echo "ok: $*"; }

mapfile -t made < <("$root/scripts/windows_package.sh" "$build" "$work/a")
installer=${made[0]}
zip=${made[1]}
mapfile -t again < <("$root/scripts/windows_package.sh" "$build" "$work/b")
cmp -s "$installer" "${again[0]}" && pass "installer the same to the byte" || fail "installer differs between builds"
cmp -s "$zip" "${again[1]}" && pass "zip the same to the byte" || fail "zip differs between builds"

listing=$(unzip -Z1 "$zip")
for want in Quorvane/quorvane.exe Quorvane/quorvane-demo.exe Quorvane/data/fonts/main.ttf \
  Quorvane/data/fonts/fps.ttf Quorvane/licenses/Quorvane.txt Quorvane/licenses/DejaVu-fonts.txt \
  Quorvane/licenses/SDL2.txt Quorvane/licenses/Allegro.txt; do
  grep -qx "$want" <<<"$listing" && pass "zip holds $want" || fail "zip lacks $want"
done
grep -vq '^Quorvane/' <<<"$listing" && fail "zip has entries outside Quorvane/" || pass "zip has one folder"

# A PE file's link time: the four bytes 8 into the header that 0x3c points at.
link_time() {
  local at
  at=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu4 -j$((at + 8)) -N4 "$1" | tr -d ' '
}
for program in quorvane.exe quorvane-demo.exe; do
  t=$(link_time "$work/a/Quorvane/$program")
  [ "$t" = 0 ] && pass "$program holds no link time" || fail "$program holds a link time ($t)"
done

# Wine, with no display: the installer and uninstaller are run silently.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ -z "${QV_WINEPREFIX:-}" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
c="$WINEPREFIX/drive_c"
dir="$c/Program Files/Quorvane"
link="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'

wine "$installer" /S >/dev/null 2>&1
wineserver -w
if diff -r "$work/a/Quorvane" "$dir" -x Uninstall.exe >/dev/null; then
  pass "installs every file into Program Files"
else
  fail "installed files differ from the zip's"
fi
[ -f "$dir/Uninstall.exe" ] && pass "uninstaller installed" || fail "no uninstaller"
[ -f "$link" ] && pass "Start-menu entry for all users" || fail "no Start-menu entry"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 && pass "uninstall entry" || fail "no uninstall entry"
out=$(wine "C:\\Program Files\\Quorvane\\quorvane.exe" --help 2>/dev/null | tr -d '\r' || true)
grep -q . <<<"$out" && pass "installed game answers --help" || fail "installed game says nothing to --help"

wine "C:\\Program Files\\Quorvane\\Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
[ ! -e "$dir" ] && pass "uninstaller removes the folder" || fail "left behind: $(cd "$dir" && find . | head)"
[ ! -e "$link" ] && pass "uninstaller removes the Start-menu entry" || fail "Start-menu entry left"
wine reg query "$key" >/dev/null 2>&1 && fail "uninstall entry left" || pass "uninstaller removes its entry"

# A file of the player's own in the folder is not the uninstaller's to delete.
wine "$installer" /S >/dev/null 2>&1
wineserver -w
echo mine >"$dir/notes.txt"
wine "C:\\Program Files\\Quorvane\\Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
if [ "$(ls -A "$dir" 2>/dev/null)" = notes.txt ]; then
  pass "uninstaller keeps the player's own file"
else
  fail "after uninstalling over a file of the player's: $(ls -A "$dir" 2>&1)"
fi
exit $status
