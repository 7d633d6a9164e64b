#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given seconds
# (default 5): `fuzz/run.sh 600` is a long run. Findings land in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIN_SANITIZE=ON -DKESTRIN_FUZZ=ON -DKESTRIN_TESTS=OFF -DKESTRIN_DOS_BUILD=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/findings
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  corpus=build-fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  echo "== $name, ${seconds}s"
  build-fuzz/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" 2>&1 \
    | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==.*ERROR|SUMMARY)' || true
  # A crash leaves an artifact and a non-zero status; report it as a failure.
  if ls build-fuzz/findings/"$name"-* >/dev/null 2>&1; then
    echo "FINDING in $name: $(ls build-fuzz/findings/"$name"-*)"; exit 1
  fi
done
