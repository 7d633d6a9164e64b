#!/usr/bin/env bash
# The benchmarks' floors (bench/floor*.c, minimal C programs doing kestrin's
# I/O with lines of their own) write the drop file the tests expect, so that
# what they are measured against is the same job.
# Usage: floor_check.sh SOURCE_DIR C_COMPILER
set -euo pipefail
src=$1 cc=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for floor in "$src"/bench/floor*.c; do
  name=$(basename "$floor" .c)
  "$cc" -O2 -o "$work/$name" "$floor"
  mkdir -p "$work/$name.game/bbs"
  { head -c 172 /dev/zero; printf '\247\317\311\077\245\361\345\335\337%23s' ''; } > "$work/$name.game/config.qdr"
  (cd "$work/$name.game" && printf 'Ace\n' | "$work/$name" bbs/ > out.txt)
  python3 "$src/tests/support/door_sys.py" check "$work/$name.game/bbs/DOOR.SYS" Ace "The Sysop" \
    && echo "$name: ok" || fail=1
done
exit $fail
