# "Disk full" on a nearly full floppy: the buffer's first 512 bytes fill the
# last free cluster during writeLine; the rest, written at closeAll, gets
# nothing, and the file keeps exactly the first 512 bytes.
set -u
fail=0
perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or exit 2; my $d = <$f>;
         exit($d =~ /\r\n\r\nDisk full in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\z/ ? 0 : 1)' \
    "$RESULT/FULL.OUT" || { echo "FAIL: FULL.OUT should end with the report \"Disk full\""; od -c "$RESULT/FULL.OUT" | tail -5; fail=1; }
tr -d '\r\n' < "$RESULT/NAME.TXT" | { read -r name; printf '%s\r' "$name"; } | "$KESTRIN_POSIX" > /dev/null 2>&1
[ "$(stat -c %s DOOR.SYS)" -gt 512 ] || { echo "FAIL: the native drop file should need more than 512 bytes"; fail=1; }
mcopy -n -i "$RESULT/FD.IMG" ::DOOR.SYS GOT.SYS || { echo "FAIL: no DOOR.SYS on the floppy"; exit 1; }
head -c 512 DOOR.SYS > WANT.SYS
cmp WANT.SYS GOT.SYS || { echo "FAIL: the floppy's DOOR.SYS should hold the first 512 bytes"; fail=1; }
exit $fail
