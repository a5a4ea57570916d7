#!/usr/bin/env bash
# Makes the Windows installer (NSIS) and a zip of the same files from a Windows
# build folder: the two programs, data/ (the fonts copied, not linked) and the
# licences of the game, its fonts and every library linked into it. Both are
# the same to the byte for the same commit: every file time is the last
# commit's, the zip's order fixed, and the installer keeps no file times.
# Usage: scripts/windows_package.sh [--build] WINDOWS_BUILD_DIR OUT_DIR
# --build first builds the libraries (cached) and the programs into
# WINDOWS_BUILD_DIR (scripts/windows_test.sh build).
# Prints the installer's and the zip's paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" windows >&2
if [ "${1:-}" = --build ]; then
  shift
  "$root/scripts/deps.sh" test >&2
  "$root/scripts/windows_test.sh" build "$1" >&2
fi
build=$(realpath "$1")
out=$(realpath -m "$2")

version=$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    released=$(sed -n 's/^ -- .*  //p' "$root/packaging/changelog.in" | head -n 1)
    SOURCE_DATE_EPOCH=$(date -d "${released:?no date in packaging/changelog.in}" +%s)
  fi
fi

umask 022
stage="$out/Quorvane"
rm -rf "$stage" "$out/quorvane-$version-"*
mkdir -p "$stage/licenses"
for program in quorvane.exe quorvane-demo.exe; do
  [ -f "$build/$program" ] || { echo "$build/$program is missing: build the Windows programs first" >&2; exit 1; }
  cp "$build/$program" "$stage/"
done
cp -rL "$build/data" "$stage/data"
rm -f "$stage/data/.stamp"

# The libraries are built from Debian's sources of the same packages whose
# Linux builds are installed here, so their copyright files are those.
licence() {
  local name=$1 file=$2
  [ -f "$file" ] || { echo "$file is missing" >&2; exit 1; }
  cp "$file" "$stage/licenses/$name.txt"
}
licence Quorvane "$root/LICENSE"
licence DejaVu-fonts /usr/share/doc/fonts-dejavu-core/copyright
licence zlib /usr/share/doc/zlib1g/copyright
licence libpng /usr/share/doc/libpng16-16/copyright
licence FreeType /usr/share/doc/libfreetype6/copyright
licence Allegro /usr/share/doc/liballegro4.4/copyright
licence SDL2 /usr/share/doc/libsdl2-2.0-0/copyright
licence mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright
licence GCC-runtime /usr/share/doc/gcc-mingw-w64-base/copyright

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The zip: one folder, its entries in a fixed order, no extra fields.
zip="$out/quorvane-$version-windows-x64.zip"
(cd "$out" && find Quorvane -print | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zip" -@)

# The installer's lists of what to add and what to remove, from the same tree.
files="$out/files.nsh"
unfiles="$out/unfiles.nsh"
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
  rel=${dir#"$stage"}
  win=${rel//\//\\}
  echo "SetOutPath \"\$INSTDIR$win\"" >>"$files"
  find "$dir" -maxdepth 1 -type f -print | LC_ALL=C sort | while IFS= read -r f; do
    echo "File \"$f\"" >>"$files"
    name=${f#"$stage"}
    echo "Delete \"\$INSTDIR${name//\//\\}\"" >>"$unfiles"
  done
done < <(find "$stage" -type d -print | LC_ALL=C sort)
find "$stage" -mindepth 1 -type d -print | LC_ALL=C sort -r | while IFS= read -r dir; do
  rel=${dir#"$stage"}
  echo "RMDir \"\$INSTDIR${rel//\//\\}\"" >>"$unfiles"
done

installer="$out/quorvane-$version-setup-x64.exe"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DUNFILES="$unfiles" \
  -DOUTFILE="$installer" "$root/packaging/windows/quorvane.nsi" >&2
touch -d "@$SOURCE_DATE_EPOCH" "$installer" "$zip"
echo "$installer"
echo "$zip"
