#!/usr/bin/env bash
# The native program under what users and machines throw at it: a terminal
# that goes away (also one that is not the controlling terminal, so that no
# hangup signal comes), an interrupt at the key prompt, 10 MB of input with no
# line end, standard output closed early.
set -euo pipefail
kestrin=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d -t khXXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

for case in hangup hangup-at-key-prompt hangup-detached interrupt interrupt-at-key-prompt; do
  rm -rf bbs
  python3 "$here/hostile_pty.py" "$kestrin" "$case"
done

# Input with no line end: "Input past end of file", no drop file, status 1.
mkdir -p bbs
report=$'\r\nInput past end of file in module KESTRIN  at address 0000:0009\r\n'
for mb in 1 10; do
  start=$(date +%s%N)
  status=0
  head -c $((mb * 1000000)) /dev/zero | tr '\0' 'a' | "$kestrin" bbs/ > out || status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$status" = 1 ] || fail "status $status for $mb MB"
  tail -c ${#report} out | cmp -s - <(printf '%s' "$report") || fail "no report after $mb MB: $(tail -c 80 out | od -c)"
  [ ! -e bbs/DOOR.SYS ] || fail "a drop file after $mb MB"
  echo "ok   $mb MB with no line end: reported in $ms ms"
done

# Standard output closed at once: no hang, no crash, status 0, the job done.
set +o pipefail
printf 'Ace\n' | "$kestrin" bbs/ | true
status=${PIPESTATUS[1]}
set -o pipefail
[ "$status" = 0 ] || fail "status $status with standard output closed"
[ -f bbs/DOOR.SYS ] || fail "no drop file with standard output closed"
echo "hostile_posix: ok"
