#!/usr/bin/env bash
# The native program on real folders: config.qdr created or read in any
# working directory, the drop file found by its DOS name and replaced, the
# files beside it left alone.
set -euo pipefail
kestrin=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() { printf "Ace\r" | timeout 10 "$kestrin" "$@" >/dev/null 2>&1; }

# An encoded sysop name: each character c stored as 2c - 1, blanks after it.
config_with() {
  python3 - "$1" <<'PY'
import sys
name = sys.argv[1].encode()
rec = bytearray(b'\0' * 172) + bytes(2 * c - 1 for c in name) + b' ' * (32 - len(name))
sys.stdout.buffer.write(bytes(rec))
PY
}

# 1. No config.qdr: an empty CONFIG.QDR stays; the drop file goes by DOS name
#    into the folder "Door Files", its look-alikes untouched.
cd "$work" && mkdir -p "one/Door Files" && cd one
printf 'backup' > "Door Files/door.sys~"
printf 'other' > "Door Files/Door.System"
run 'door fil.es\' || fail "run 1 exit status"
[ -f CONFIG.QDR ] && [ ! -s CONFIG.QDR ] || fail "an empty CONFIG.QDR should remain"
[ "$(cat "Door Files/door.sys~")" = backup ] || fail "door.sys~ was touched"
[ "$(cat "Door Files/Door.System")" = other ] || fail "Door.System was touched"
[ "$(grep -c $'\r$' "Door Files/DOOR.SYS")" = 52 ] || fail "52 lines expected"

# 2. An odd working directory: config.qdr read from it, the drop file beside it
#    replacing a longer old one exactly.
odd="$work/two/.config/v1.2.3/c++/a;b/$(printf 'L%.0s' {1..60})"
mkdir -p "$odd" && cd "$odd"
config_with Sysop > config.qdr
head -c 2000 /dev/zero | tr '\0' 'x' > door.sys
run || fail "run 2 exit status"
[ ! -e DOOR.SYS ] || fail "door.sys should be replaced in place"
grep -qx $'Sysop\r' door.sys || fail "the sysop name from this folder's config.qdr"
lines=$(grep -c $'\r$' door.sys); size=$(stat -c %s door.sys)
[ "$lines" = 52 ] && [ "$size" -lt 2000 ] || fail "old contents not replaced ($lines lines, $size bytes)"
[ "$(tail -c 2 door.sys | od -An -c | tr -d ' ')" = '\r\n' ] || fail "nothing may follow the last line end"
[ "$(stat -c %s config.qdr)" = 204 ] || fail "config.qdr must not be written"

# 3. A read-only drop file and a missing folder: nothing is written.
cd "$work" && mkdir three && cd three
printf 'keep' > DOOR.SYS && chmod 444 DOOR.SYS
status=0; run || status=$?
[ "$status" = 1 ] || fail "run 3 exit status $status"
[ "$(cat DOOR.SYS)" = keep ] || fail "a read-only drop file was written"
status=0; run 'nosuch\' || status=$?
[ "$status" = 1 ] || fail "run 4 exit status $status"
[ ! -e nosuch ] && [ ! -e NOSUCH ] || fail "a missing folder was created"
[ "$(ls | sort | tr '\n' ' ')" = "CONFIG.QDR DOOR.SYS " ] || fail "unexpected files: $(ls)"
echo "files_posix: ok"
