#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan) and runs them all at once,
# each for the given seconds (default 5): `fuzz/run.sh 600` is a long run.
# Each target's corpus grows in build-fuzz/corpus/<name>/, findings land in
# build-fuzz/findings/, and the last lines give executions and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${KESTRIN_JOBS:-$(nproc)}" >/dev/null
rm -rf build-fuzz/findings build-fuzz/logs
mkdir -p build-fuzz/findings build-fuzz/logs
pids=()
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  corpus=build-fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  build-fuzz/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" > build-fuzz/logs/"$name".log 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for log in build-fuzz/logs/*.log; do
  name=$(basename "$log" .log)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  printf '%-20s %12s runs  %s\n' "$name" "${runs:-?}" "$(sed -E 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+//; s/ lim:.*//' <<< "$done_line")"
  if ls build-fuzz/findings/"$name"-* >/dev/null 2>&1; then
    echo "FINDING in $name:"; ls build-fuzz/findings/"$name"-*; grep -E 'ERROR|SUMMARY' "$log" | head -5
    failed=1
  fi
done
exit "$failed"
