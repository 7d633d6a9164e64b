# "Drive not ready" raised through int 24h while DOS creates the drop file:
# KESTRIN's own handler (installed at start) answers "fail" where DOS allows
# it and leaves the call itself where it does not; both end in the report.
for out in OUT.TXT OUT2.TXT; do
    perl -e 'local $/; my $r = <STDIN>; exit($r =~ /\? Ace\r\n\r\nDisk not ready in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\z/ ? 0 : 1)' \
        < "$RESULT/$out" || { echo "$out:"; od -c "$RESULT/$out" | tail -8; exit 1; }
done
