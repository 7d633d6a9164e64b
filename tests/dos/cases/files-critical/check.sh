# Critical errors that DOS hands to the program's int 24h handler (raised
# here by CRIT24, as DOSBox never raises one): each class gives its failure,
# at the config file's create, close, read and open; the sharing and lock
# violations only from DOS 3.0 on; with "fail" allowed and without.
set -u
fail=0
# Reported before the name prompt: the output is the report line alone.
reported() {
    perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or exit 2; my $d = <$f>;
             exit($d =~ /\A\r\n\Q$ARGV[1]\E in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\z/ ? 0 : 1)' \
        "$RESULT/$1" "$2" || { echo "FAIL: $1 should be the report \"$2\""; od -c "$RESULT/$1" | tail -5; fail=1; }
}
reported WPCREATE.OUT "Permission denied"
reported CLOSE.OUT "Device fault"
reported READ.OUT "Disk not ready"
reported WP.OUT "Permission denied"
reported UNIT.OUT "Device unavailable"
reported NR.OUT "Disk not ready"
reported TIMEOUT.OUT "Device timeout"
reported MEDIA.OUT "Disk-media error"
reported PAPER.OUT "Out of paper"
reported FAULT.OUT "Device fault"
reported SHARE.OUT "Permission denied"
reported LOCK.OUT "Permission denied"
reported GENERAL.OUT "Device I/O error"
reported DATA.OUT "Device I/O error"
reported UNWOUND.OUT "Disk not ready"
reported V2SHARE.OUT "Device I/O error"
reported V2NR.OUT "Disk not ready"
[ -f "$RESULT/CONFIG.QDR" ] && [ ! -s "$RESULT/CONFIG.QDR" ] || { echo "FAIL: the close's failure keeps the created CONFIG.QDR"; fail=1; }
exit $fail
