#!/usr/bin/env bash
# Bytes and write() calls the name prompt sends to the terminal per key: a
# typed character, a group of 16 typed ahead, a Backspace in the middle of a
# 40-character line; the same keys, on the same kind of pseudo-terminal, for
# a line read with GNU readline when libreadline-dev is installed. Also gives
# the POSIX keyboard's Esc timeout. Not part of the tests.
#   bench/input_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target kestrin >/dev/null
out=$(mktemp -d -t kibXXXXXX)
trap 'rm -rf "$out"' EXIT
programs=("kestrin=$PWD/build/kestrin")
if [ -f /usr/include/readline/readline.h ]; then
    cc -O2 bench/readline_line.c -lreadline -o "$out/readline_line"
    programs+=("readline=$out/readline_line")
else
    echo "(no libreadline-dev: readline left out)"
fi
python3 bench/input_bench.py "${programs[@]}"
grep -h 'defaultEscapeTimeoutMs =' src/platform/posix/posix_keyboard.h | sed 's/^ */Esc timeout (without ESCDELAY): /'
