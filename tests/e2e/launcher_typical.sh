#!/usr/bin/env bash
# The built kestrin, both handles redirected: the typical run, an old longer
# drop file replaced, and a missing directory.
set -euo pipefail
kestrin=$(realpath "$1")
work=$(mktemp -d -t kbXXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# config.qdr: 172 bytes that never matter, then the stored "The Sysop".
{ head -c 172 /dev/zero | tr '\0' 'x'
  printf '\247\317\311\077\245\361\345\335\337'
  printf '%23s' ''; } > config.qdr
[ "$(stat -c %s config.qdr)" = 204 ] || fail "fixture is not 204 bytes"

expected_door() {
  printf 'COM0:\r\n'; for i in 1 2 3 4; do printf '0\r\n'; done
  printf 'Y\r\nN\r\nN\r\nN\r\n%s\r\nNowhere, Special\r\n' "$1"
  for i in $(seq 6); do printf '0\r\n'; done
  printf '30000\r\n500\r\nGR\r\n'
  for i in $(seq 14); do printf '0\r\n'; done
  printf '%s\r\n%s\r\n' "$2" "$1"
  for i in $(seq 16); do printf '0\r\n'; done
}
expected_out() {
  printf 'KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n'
  printf 'What name will you use for the game? %s\r\n' "$1"
}

mkdir bbs
status=0; printf 'Ace\n' | "$kestrin" bbs/ > out || status=$?
[ "$status" = 0 ] || fail "exit status $status"
[ -f bbs/DOOR.SYS ] || fail "no bbs/DOOR.SYS: $(ls bbs)"
cmp bbs/DOOR.SYS <(expected_door Ace "The Sysop") || fail "DOOR.SYS differs"
[ "$(stat -c %s bbs/DOOR.SYS)" = 194 ] || fail "DOOR.SYS is not 194 bytes"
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
