#!/usr/bin/env bash
# The built kestrin, both handles redirected: the typical run, an old longer
# drop file replaced, and a missing directory.
set -euo pipefail
kestrin=$(realpath "$1")
door_sys=$(realpath "$(dirname "$0")/../support/door_sys.py")
work=$(mktemp -d -t kbXXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# config.qdr: 172 bytes that never matter, then the stored "The Sysop".
{ head -c 172 /dev/zero | tr '\0' 'x'
  printf '\247\317\311\077\245\361\345\335\337'
  printf '%23s' ''; } > config.qdr
[ "$(stat -c %s config.qdr)" = 204 ] || fail "fixture is not 204 bytes"

expected_door() { python3 "$door_sys" "$@"; }
expected_out() {
  printf 'KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n'
  printf 'What name will you use for the game? %s\r\n' "$1"
}

mkdir bbs
status=0; printf 'Ace\n' | "$kestrin" bbs/ > out || status=$?
[ "$status" = 0 ] || fail "exit status $status"
[ -f bbs/DOOR.SYS ] || fail "no bbs/DOOR.SYS: $(ls bbs)"
cmp bbs/DOOR.SYS <(expected_door Ace "The Sysop") || fail "DOOR.SYS differs"
cmp out <(expected_out Ace) || fail "standard output differs: $(od -c out | head)"

# An old, longer drop file is replaced whole.
head -c 2000 /dev/urandom > bbs/DOOR.SYS
printf 'Bo\n' | "$kestrin" "$work/bbs/" > out
cmp bbs/DOOR.SYS <(expected_door Bo "The Sysop") || fail "old DOOR.SYS not replaced"

# A missing directory: the report line on standard output, status 1.
status=0; printf 'Ace\n' | "$kestrin" nosuch/ > out || status=$?
[ "$status" = 1 ] || fail "exit status $status for a missing directory"
cmp out <(expected_out Ace; printf '\r\nPath not found in module KESTRIN  at address 0000:000A\r\n') \
  || fail "no report line: $(od -c out | tail -5)"
[ ! -e nosuch ] || fail "a missing directory was created"
echo "launcher_typical: ok"
