#!/usr/bin/env bash
# Bytes and write() calls the name prompt sends to the terminal per action
# (bench/input_bench.py): the editing keys on the 40-character line "The
# quick brown fox jumps over lazy dogs", a resize, the end of the program
# and the first screen, side by side with the same actions in a line read
# with GNU readline and with libedit (bench/readline_line.c,
# bench/libedit_line.c), each on its own fresh pseudo-terminal of 80 x 25.
# The libraries are yardsticks only, installed from the distribution's
# packages (libreadline-dev, libedit-dev) when missing and run as root.
# Also gives the POSIX keyboard's Esc timeout. Not part of the tests.
#   bench/input_bench.sh            KESTRIN=path bench/input_bench.sh: another
#                                   build alongside, as "before"
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
[ -f /usr/include/readline/readline.h ] || need+=(libreadline-dev)
[ -f /usr/include/editline/readline.h ] || need+=(libedit-dev)
command -v strace >/dev/null || need+=(strace)
if ((${#need[@]})); then
    if [ "$(id -u)" = 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
    else
        echo "Missing packages (install them as root): ${need[*]}" >&2
        exit 1
    fi
fi
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target kestrin >/dev/null
out=$(mktemp -d -t kibXXXXXX)
trap 'rm -rf "$out"' EXIT
cc -O2 bench/readline_line.c -lreadline -o "$out/readline_line"
cc -O2 bench/libedit_line.c -ledit -o "$out/libedit_line"
programs=()
[ -n "${KESTRIN:-}" ] && programs+=("before=$KESTRIN")
python3 bench/input_bench.py "${programs[@]}" "kestrin=$PWD/build/kestrin" \
    "readline=$out/readline_line" "libedit=$out/libedit_line"
grep -h 'defaultEscapeTimeoutMs =' src/platform/posix/posix_keyboard.h | sed 's/^ */Esc timeout (without ESCDELAY): /'
