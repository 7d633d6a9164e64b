#!/usr/bin/env bash
# Whole-process benchmark: a typical run with both handles redirected,
# kestrin against the floor (a minimal dynamically linked C program doing the
# same job), measured in the same run. Not part of the tests.
#   bench/run.sh [runs]     (default 300)
#   KESTRIN=/path/to/kestrin bench/run.sh   (another build, e.g. an older one)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
cmake --preset default >/dev/null
cmake --build --preset default -j"${KESTRIN_JOBS:-$(nproc)}" >/dev/null
kestrin=${KESTRIN:-$PWD/build/kestrin}
floor=$PWD/build/bench-floor
cc -O2 -o "$floor" bench/floor.c

work=$(mktemp -d -t kbXXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
{ head -c 172 /dev/zero; printf '\247\317\311\077\245\361\345\335\337%23s' ''; } > config.qdr
printf 'Ace\n' > in.txt
mkdir bbs

# Same bytes first: the comparison is only fair if both do the same job.
"$kestrin" bbs/ < in.txt > out.k; cp bbs/DOOR.SYS door.k
"$floor" bbs/ < in.txt > out.f; cp bbs/DOOR.SYS door.f
cmp door.k door.f && cmp out.k out.f || { echo "outputs differ"; exit 1; }

wall() {  # mean wall time of one run in microseconds
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$1" bbs/ < in.txt > /dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}
syscalls() {  # every system call of one run, the loader's included
  strace -f -c -o sc.txt "$1" bbs/ < in.txt > /dev/null
  awk '$NF == "total" { print $4; exit }' sc.txt  # % time, seconds, usecs/call, calls
}
rss() { /usr/bin/time -f %M "$1" bbs/ < in.txt 2>&1 >/dev/null | tail -1; }

wall "$kestrin" >/dev/null; wall "$floor" >/dev/null   # warm the caches
kw=$(wall "$kestrin"); fw=$(wall "$floor")
ks=$(syscalls "$kestrin"); fs=$(syscalls "$floor")
kr=$(rss "$kestrin"); fr=$(rss "$floor")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-22s %10s %10s %8s %s\n' measure kestrin floor ratio target
printf '%-22s %10s %10s %8s %s\n' "wall time (us/run)" "$kw" "$fw" "$(ratio "$kw" "$fw")" "<= 1.5"
printf '%-22s %10s %10s %8s %s\n' "system calls" "$ks" "$fs" "$(ratio "$ks" "$fs")" "<= 2"
printf '%-22s %10s %10s %8s %s\n' "peak RSS (kB)" "$kr" "$fr" "$(ratio "$kr" "$fr")" "kestrin <= 2048 kB"
com=$(ls "$OLDPWD"/build/dos/KESTRIN.COM 2>/dev/null || true)
[ -n "$com" ] && printf '%-22s %10s bytes (the build fails above %s)\n' "KESTRIN.COM" "$(stat -c %s "$com")" \
  "$(sed -n 's/^set(KESTRIN_COM_SIZE_LIMIT \([0-9]*\))/\1/p' "$OLDPWD"/cmake/dos.cmake)"
