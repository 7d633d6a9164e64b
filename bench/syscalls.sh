#!/usr/bin/env bash
# System calls of a typical redirected run (`kestrin "Drop Files/Node One/" <
# in` in a game folder "Games/Quandor Two" of mixed-case long names), against
# both floors doing the same job in the same run: floor.c (stdio) and
# floor_direct.c (open, read and write themselves). Counted with strace -f -c,
# the loader's calls included; the drop file new, then there from a run
# before. Then kestrin's calls by name. Not part of the tests.
#   bench/syscalls.sh
#   KESTRIN=/path/to/kestrin bench/syscalls.sh   (another build, e.g. an older one)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v strace >/dev/null || { echo "needs strace (apt-get install strace)"; exit 1; }
cmake --preset default >/dev/null
cmake --build --preset default -j"${KESTRIN_JOBS:-$(nproc)}" --target kestrin >/dev/null
kestrin=${KESTRIN:-$PWD/build/kestrin}
floor=$PWD/build/bench-floor
direct=$PWD/build/bench-floor-direct
cc -O2 -o "$floor" bench/floor.c
cc -O2 -o "$direct" bench/floor_direct.c

work=$(mktemp -d -t ksXXXXXX)
trap 'rm -rf "$work"' EXIT
printf 'Ace\n' > "$work/in.txt"
game() {  # a fresh game folder; prints its path
  local g="$work/$1/Games/Quandor Two"
  mkdir -p "$g/Drop Files/Node One" "$g/Saves"
  { head -c 172 /dev/zero; printf '\247\317\311\077\245\361\345\335\337%23s' ''; } > "$g/config.qdr"
  echo "$g"
}
calls() {  # program folder: the system calls of one run, the loader's included
  (cd "$2" && strace -f -c -o "$work/sc.txt" "$1" "Drop Files/Node One/" < "$work/in.txt" > "$work/out.txt")
  awk '$NF == "total" { print $4; exit }' "$work/sc.txt"  # % time, seconds, usecs/call, calls
}

# Same bytes first: the comparison is only fair if all three do the same job.
for p in "$kestrin" "$floor" "$direct"; do
  g=$(game "same-$(basename "$p")")
  (cd "$g" && "$p" "Drop Files/Node One/" < "$work/in.txt" > out.txt)
  cat "$g/out.txt" "$g/Drop Files/Node One/DOOR.SYS" > "$work/bytes-$(basename "$p")"
done
cmp "$work/bytes-$(basename "$kestrin")" "$work/bytes-bench-floor" &&
  cmp "$work/bytes-bench-floor" "$work/bytes-bench-floor-direct" || { echo "outputs differ"; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-26s %8s %8s %8s %14s\n' "system calls" kestrin stdio direct "kestrin/direct"
for state in new there; do
  k=$(game "k-$state"); f=$(game "f-$state"); d=$(game "d-$state")
  if [ "$state" = there ]; then
    for g in "$k" "$f" "$d"; do printf 'old\r\n' > "$g/Drop Files/Node One/DOOR.SYS"; done
  fi
  kc=$(calls "$kestrin" "$k"); fc=$(calls "$floor" "$f"); dc=$(calls "$direct" "$d")
  printf '%-26s %8s %8s %8s %14s\n' "drop file $state" "$kc" "$fc" "$dc" "$(ratio "$kc" "$dc")"
done
echo
echo "kestrin, drop file new, by call:"
calls "$kestrin" "$(game by-call)" >/dev/null
awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" { printf "  %-18s %s\n", $NF, $4 }' "$work/sc.txt"
