#!/usr/bin/env bash
# File access cost: kestrin against the floor (floor.c, a minimal C program
# doing the same I/O), side by side in one run. Not part of the tests.
#   1. a typical run with both handles redirected, in a game folder with
#      mixed-case, long names ("Games/Quandor Two", the drop file in
#      "Drop Files/Node One"): system calls, the loader's included;
#   2. the game folder inside a folder of 100,000 entries: wall time, and the
#      getdents64 calls that list a folder.
#   bench/files_bench.sh [runs]     (default 200)
#   KESTRIN=/path/to/kestrin bench/files_bench.sh   (another build, e.g. an older one)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
cmake --preset default >/dev/null
cmake --build --preset default -j8 --target kestrin >/dev/null
kestrin=${KESTRIN:-$PWD/build/kestrin}  # KESTRIN=path measures another build
floor=$PWD/build/bench-floor
cc -O2 -o "$floor" bench/floor.c

work=$(mktemp -d -t kfXXXXXX)
trap 'rm -rf "$work"' EXIT
config() { head -c 172 /dev/zero; printf '\247\317\311\077\245\361\345\335\337%23s' ''; }
printf 'Ace\n' > "$work/in.txt"

game="$work/Games/Quandor Two"
mkdir -p "$game/Drop Files/Node One" "$game/Saves" "$game/quandor-save" "$game/quandor-save-copy"
config > "$game/config.qdr"
mkdir -p "$work/Big/Quandor/bbs"
config > "$work/Big/Quandor/config.qdr"
python3 - "$work/Big" <<'PY'
import os, sys
for i in range(100000):
    os.close(os.open(os.path.join(sys.argv[1], "entry-%06d.dat" % i), os.O_CREAT | os.O_WRONLY, 0o644))
PY

# Same bytes first: the comparison is only fair if both do the same job.
same() {  # folder prefix
  (cd "$1" && "$kestrin" "$2" < "$work/in.txt" > "$work/out.k" && cp "$2DOOR.SYS" "$work/door.k" &&
   "$floor" "$2" < "$work/in.txt" > "$work/out.f" && cp "$2DOOR.SYS" "$work/door.f")
  cmp "$work/door.k" "$work/door.f" && cmp "$work/out.k" "$work/out.f" || { echo "outputs differ in $1"; exit 1; }
}
same "$game" "Drop Files/Node One/"
same "$work/Big/Quandor" bbs/

calls() {  # folder program prefix: every system call of one run, the loader's included
  (cd "$1" && strace -f -c -o "$work/sc.txt" "$2" "$3" < "$work/in.txt" > /dev/null)
  awk '$NF == "total" { print $4; exit }' "$work/sc.txt"  # % time, seconds, usecs/call, calls
}
wall() {  # folder program prefix: mean wall time of one run in microseconds
  local start end
  cd "$1"
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$2" "$3" < "$work/in.txt" > /dev/null; done
  end=$(date +%s%N)
  cd - >/dev/null
  echo $(( (end - start) / runs / 1000 ))
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

ks=$(calls "$game" "$kestrin" "Drop Files/Node One/"); fs=$(calls "$game" "$floor" "Drop Files/Node One/")
wall "$work/Big/Quandor" "$kestrin" bbs/ >/dev/null; wall "$work/Big/Quandor" "$floor" bbs/ >/dev/null  # warm
kw=$(wall "$work/Big/Quandor" "$kestrin" bbs/); fw=$(wall "$work/Big/Quandor" "$floor" bbs/)
kg=$(strace -f -o "$work/g.txt" -e trace=getdents64 sh -c 'cd "$1/Big/Quandor" && exec "$2" bbs/ < "$1/in.txt" > /dev/null' _ "$work" "$kestrin"; grep -c getdents64 "$work/g.txt" || true)
printf '%-44s %10s %10s %8s %s\n' measure kestrin floor ratio target
printf '%-44s %10s %10s %8s %s\n' "typical run: system calls" "$ks" "$fs" "$(ratio "$ks" "$fs")" "<= 2"
printf '%-44s %10s %10s %8s %s\n' "in a 100,000-entry folder: wall time (us/run)" "$kw" "$fw" "$(ratio "$kw" "$fw")" "<= 2"
printf '%-44s %10s\n' "in a 100,000-entry folder: getdents64 calls" "$kg"
