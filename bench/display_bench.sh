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

# The native program itself under a real terminal (tmux, 80 x 25), traced:
# every write() it makes to the terminal, for the dialogue and the name "Ace".
if command -v tmux >/dev/null && command -v strace >/dev/null; then
    cmake --build --preset default -j"$(nproc)" --target kestrin >/dev/null
    mkdir -p "$out/run/bbs"
    cd "$out/run"
    head -c 204 /dev/zero | tr '\0' ' ' > config.qdr
    sock="$out/tmux.sock"
    tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
        "env LANG=C.UTF-8 strace -s 0 -o '$out/trace' -e trace=openat,write '$OLDPWD/build/kestrin' bbs/; touch '$out/done'; sleep 60"
    for _ in $(seq 100); do grep -q 'What name' <(tmux -S "$sock" capture-pane -p) && break; sleep 0.05; done
    for k in A c e; do tmux -S "$sock" send-keys -l "$k"; sleep 0.1; done
    tmux -S "$sock" send-keys Enter
    for _ in $(seq 100); do [ -e "$out/done" ] && break; sleep 0.05; done
    tmux -S "$sock" kill-server
    fd=$(sed -n 's/.*openat(.*"\/dev\/tty".*= \([0-9]*\)$/\1/p' "$out/trace" | head -1)
    echo "native program, 80x25 terminal, name \"Ace\": terminal descriptor $fd"
    grep "^write($fd," "$out/trace" | sed 's/.*= //' |
        awk '{ n++; total += $1; printf "  write %d: %d bytes\n", n, $1 } END { printf "  total: %d bytes in %d write() calls\n", total, n }'
fi
