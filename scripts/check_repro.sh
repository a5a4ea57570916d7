#!/usr/bin/env bash
# Checks that the package is reproducible: clones the current commit into two
# folders of different names and depths, builds the package in each (one after
# the other, so at different times; the second in another time zone and
# locale), and compares the two .deb files' sums. Exits 0 when they are the
# same to the byte. Takes two full builds, so ./test.sh does not run it.
# The clones stay for a closer look: diffoscope A.deb B.deb shows any difference.
# Usage: scripts/check_repro.sh [WORK_DIR]   (default: a new folder under /tmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=$(realpath -m "${1:-$(mktemp -d /tmp/qv_repro.XXXXXX)}")
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not part of the check; it builds $commit" >&2

trees=("$work/a/quorvane" "$work/second/build-tree/q")
debs=()
for n in 0 1; do
  tree=${trees[$n]}
  rm -rf "$tree"
  mkdir -p "$(dirname "$tree")"
  git clone --quiet --no-checkout "$root" "$tree"
  git -C "$tree" checkout --quiet --detach "$commit"
  echo "== building $commit in $tree" >&2
  if [ "$n" -eq 0 ]; then
    deb=$("$tree/scripts/package.sh" "$tree/build/package" | tail -n 1)
  else
    deb=$(TZ=Pacific/Auckland LC_ALL=C.UTF-8 "$tree/scripts/package.sh" "$tree/out" | tail -n 1)
  fi
  debs+=("$deb")
done

sha256sum "${debs[@]}"
if cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "reproducible: both builds of $commit are the same to the byte"
else
  echo "NOT reproducible: see diffoscope ${debs[*]}"
  exit 1
fi
