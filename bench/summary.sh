#!/usr/bin/env bash
# Every figure the native program and KESTRIN.COM are held to, from one run,
# each as a ratio beside its yardstick and its goal:
#   - KESTRIN.COM's size against the build's size guard;
#   - the system calls of the typical redirected run (bench/syscalls.sh: in
#     "Games/Quandor Two", prefix "Drop Files/Node One/", DOOR.SYS new and
#     there) against bench/floor_direct.c;
#   - peak RSS with both handles redirected and through the prompt on a
#     pseudo-terminal, and the time from the fork to the prompt on it
#     (bench/prompt_bench.c, medians, the programs interleaved) against
#     floor_direct.c, with GNU readline and libedit beside where installed;
#   - the terminal bytes per editing action (bench/input_bench.sh) beside
#     the same libraries.
# Not part of the tests. About a minute and a half, most of it the bytes.
#   bench/summary.sh [runs]          (runs of each program for the medians; default 51)
#   KESTRIN=path bench/summary.sh    another build of the native program (the
#                                    bytes table shows it as "before" beside
#                                    this tree's build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-51}
jobs=${KESTRIN_JOBS:-$(nproc)}
command -v strace >/dev/null || { echo "needs strace (apt-get install strace)"; exit 1; }
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target kestrin >/dev/null
# KESTRIN.COM where the DOS toolchain can build it.
cmake --build --preset default -j"$jobs" --target kestrin_com >/dev/null 2>&1 || true
kestrin=${KESTRIN:-$PWD/build/kestrin}
work=$(mktemp -d -t ksumXXXXXX)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor_direct" bench/floor_direct.c
cc -O2 -o "$work/prompt_bench" bench/prompt_bench.c -lutil
others=()
if [ -f /usr/include/readline/readline.h ] && [ -f /usr/include/editline/readline.h ]; then
  cc -O2 bench/readline_line.c -lreadline -o "$work/readline"
  cc -O2 bench/libedit_line.c -ledit -o "$work/libedit"
  others=("readline=$work/readline" "libedit=$work/libedit")
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "NOT MET") }'; }
row() {  # figure, kestrin, yardstick, its name, goal (a ratio), what stands beside
  local r
  r=$(ratio "$2" "$3")
  printf '%-38s %9s %9s %-14s %6s %8s %-8s %s\n' "$1" "$2" "$3" "$4" "$r" "<= $5" "$(verdict "$r" "$5")" "${6:-}"
}

# System calls: bench/syscalls.sh's two rows (kestrin, stdio floor, direct floor, ratio).
calls=$(KESTRIN="$kestrin" KESTRIN_JOBS="$jobs" bench/syscalls.sh)
new=($(awk '/^drop file new/ { print $4, $6 }' <<< "$calls"))
there=($(awk '/^drop file there/ { print $4, $6 }' <<< "$calls"))

# Memory and start-up, in the same kind of game folder.
game="$work/Games/Quandor Two"
mkdir -p "$game/Drop Files/Node One"
{ head -c 172 /dev/zero; printf '\247\317\311\077\245\361\345\335\337%23s' ''; } > "$game/config.qdr"
printf 'Ace\n' > "$work/in.txt"
prompt=$(cd "$game" && "$work/prompt_bench" "$runs" "$work/in.txt" "Drop Files/Node One/" \
  "kestrin=$kestrin" "direct=$work/floor_direct" "${others[@]}")
figure() { awk -v p="$1" -v c="$2" '$1 == p { print $c }' <<< "$prompt"; }
beside() {  # column: how readline and libedit stand, where measured
  local name out=
  for name in readline libedit; do
    [ -n "$(figure "$name" "$1")" ] && out+="$name $(figure "$name" "$1") ($(ratio "$(figure "$name" "$1")" "$(figure direct "$1")")) "
  done
  echo "$out"
}

echo "bench/summary.sh: $(date -u '+%Y-%m-%d %H:%M UTC'), $runs runs each for the medians"
printf '%-38s %9s %9s %-14s %6s %8s %-8s %s\n' figure kestrin yardstick "" ratio goal "" "beside (ratio to the yardstick)"
com=build/dos/KESTRIN.COM
guard=$(sed -n 's/^set(KESTRIN_COM_SIZE_LIMIT \([0-9]*\))/\1/p' cmake/dos.cmake)
if [ -f "$com" ]; then
  row "KESTRIN.COM, bytes" "$(stat -c %s "$com")" "$guard" "size guard" 1.00
else
  echo "KESTRIN.COM: not built here (no DOS toolchain)"
fi
row "system calls, DOOR.SYS new" "${new[0]}" "${new[1]}" floor_direct 1.5
row "system calls, DOOR.SYS there" "${there[0]}" "${there[1]}" floor_direct 1.5
row "peak RSS redirected, kB" "$(figure kestrin 2)" "$(figure direct 2)" floor_direct 1.1 "$(beside 2)"
row "peak RSS through the prompt (pty), kB" "$(figure kestrin 3)" "$(figure direct 3)" floor_direct 1.2 "$(beside 3)"
row "start to the prompt (pty), us" "$(figure kestrin 4)" "$(figure direct 4)" floor_direct 1.05 "$(beside 4)"

echo
echo "Terminal bytes per editing action (bench/input_bench.sh):"
if [ ${#others[@]} -gt 0 ] || [ "$(id -u)" = 0 ]; then
  bench/input_bench.sh  # with KESTRIN set, that build beside this tree's as "before"
else
  python3 bench/input_bench.py "kestrin=$kestrin"
  echo "(GNU readline and libedit not installed: libreadline-dev, libedit-dev)"
fi
