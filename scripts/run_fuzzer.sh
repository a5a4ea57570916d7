#!/usr/bin/env bash
# Runs a libFuzzer target built by scripts/fuzz_*.sh from its folder for the
# given seconds on that folder's corpus/, and prints one line; the full log,
# and any crashing input, stay in the folder.
# Usage: scripts/run_fuzzer.sh NAME FOLDER SECONDS [libFuzzer options...]
set -uo pipefail
name=$1 out=$2 seconds=$3
shift 3
log="$out/${name}_fuzz.log"
status=0
(cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$out/" \
  "$@" corpus >"$log" 2>&1) || status=$?
runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1)
if [ "$status" -eq 0 ]; then
  echo "$name fuzz: ${runs:-done} in ${seconds} s, corpus $(find "$out/corpus" -type f | wc -l) inputs, no crash"
else
  echo "$name fuzz: FAILED (status $status); log $log, input in $out/" >&2
  grep -m 5 -E 'ERROR|runtime error|SUMMARY' "$log" >&2
fi
exit "$status"
