#!/usr/bin/env bash
# Bytes and write() calls the POSIX display sends: the whole dialogue and each
# typed character (bench/display_bytes.cpp). Not part of the tests.
#   bench/display_bench.sh [columns rows [name]]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target kestrin_sim kestrin_posix >/dev/null
out=$(mktemp -d -t kdbXXXXXX)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -Isrc bench/display_bytes.cpp build/libkestrin_sim.a build/libkestrin_posix.a \
    build/libkestrin_core.a -o "$out/display_bytes"
if [ $# -ge 2 ]; then
    "$out/display_bytes" "$@"
else
    for size in "80 25" "80 24" "80 50" "40 25"; do
        # shellcheck disable=SC2086
        "$out/display_bytes" $size "Ace"
        echo
    done
    "$out/display_bytes" 80 25 "$(printf 'n%.0s' $(seq 1 60))" | tail -n 4
fi
