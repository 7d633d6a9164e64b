# Drop-file prefixes under DOS: a missing folder, a prefix without its
# closing backslash, a last component that breaks the name rules, a drive
# that does not exist, a folder in the drop file's place, and the plain
# case, also under DOS 2.11; config.qdr created when missing.
set -u
fail=0
# The run ended with this failure's report line, and nothing after it.
reported() {
    perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or exit 2; my $d = <$f>;
             exit($d =~ /\? Ace\r\n\r\n\Q$ARGV[1]\E in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\z/ ? 0 : 1)' \
        "$RESULT/$1" "$2" || { echo "FAIL: $1 should end with the report \"$2\""; od -c "$RESULT/$1" | tail -5; fail=1; }
}
clean() {
    grep -aq ' in module KESTRIN ' "$RESULT/$1" && { echo "FAIL: $1 reports a failure"; fail=1; }
    return 0
}
reported NOSUCH.OUT "Path not found"
reported DOORS.OUT "Bad file name"
reported NODRIVE.OUT "Device unavailable"
reported DIRDROP.OUT "Path/File access error"
reported V2DIR.OUT "Path/File access error"
reported V2NOSUCH.OUT "Path not found"
clean V2PLAIN.OUT
clean NOSLASH.OUT
clean BBS.OUT
# The same drop file as the native program writes for the same name.
printf 'Ace\r' | "$KESTRIN_POSIX" > /dev/null 2>&1
for f in BBSDOOR.SYS BBS/DOOR.SYS DOOR.SYS; do
    cmp -s DOOR.SYS "$RESULT/$f" || { echo "FAIL: $f differs from the native program's DOOR.SYS"; fail=1; }
done
[ -f "$RESULT/CONFIG.QDR" ] && [ ! -s "$RESULT/CONFIG.QDR" ] || { echo "FAIL: an empty CONFIG.QDR should remain"; fail=1; }
[ -f "$RESULT/DIRDROP/DOOR.SYS/KEEP.TXT" ] || { echo "FAIL: the folder DIRDROP\\DOOR.SYS was touched"; fail=1; }
exit $fail
