# Device prefixes under DOS, in upper and lower case. SCRN: and CONS: send
# the drop file's lines to the screen and to DOS's console (here standard output, or
# the display); the others refuse the drop file; no file is written.
set -u
fail=0
reported() {
    perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or exit 2; my $d = <$f>;
             exit($d =~ /\? Ace\r\n\r\n\Q$ARGV[1]\E in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\z/ ? 0 : 1)' \
        "$RESULT/$1" "$2" || { echo "FAIL: $1 should end with the report \"$2\""; od -c "$RESULT/$1" | tail -5; fail=1; }
}
for f in KYBD KYBDL; do reported $f.OUT "Bad file mode"; done
# (not COM1.OUT and the like: DOS would take those for the devices themselves)
for f in SER1 SER2 PRN1 PRN2 PRN3; do reported $f.OUT "Bad file name"; done
for f in PIPEU PIPEL; do reported $f.OUT "Device unavailable"; done

# The lines the native program writes into its drop file for the same name.
printf 'Ace\r' | "$KESTRIN_POSIX" > /dev/null 2>&1
for f in SCREEN CONSOLE; do
    perl -e 'local $/; open my $a, "<:raw", $ARGV[0] or exit 2; open my $b, "<:raw", $ARGV[1] or exit 2;
             my ($out, $lines) = (<$a>, <$b>);
             exit($out =~ /\? Ace\r\n\Q$lines\E\z/ ? 0 : 1)' "$RESULT/$f.OUT" DOOR.SYS \
        || { echo "FAIL: $f.OUT should end with the drop file's lines"; od -c "$RESULT/$f.OUT" | tail -8; fail=1; }
done
# On the display: the last rows are the drop file's last lines.
perl -e 'open my $h, "<:raw", $ARGV[0] or exit 2; local $/; my $d = <$h>;
         my @rows; for my $r (0 .. 24) { my $row = ""; $row .= substr($d, 2 * ($r * 80 + $_), 1) for 0 .. 79;
         $row =~ s/ +$//; push @rows, $row; }
         open my $l, "<:raw", $ARGV[1] or exit 2; $/ = "\n"; my @lines = map { s/\r\n$//r } <$l>;
         my @want = @lines[-20 .. -1]; my @got = @rows[3 .. 22];
         exit("@want" eq "@got" ? 0 : 1)' "$RESULT/SCREEN.DMP" DOOR.SYS \
    || { echo "FAIL: the display does not show the drop file's last lines"; fail=1; }
found=$(find "$RESULT" -iname '*DOOR*' | head -3)
[ -z "$found" ] || { echo "FAIL: a drop file was written: $found"; fail=1; }
exit $fail
