# Standard input ends before the name does: the report, no drop file, and an
# ERRORLEVEL of 1 for the batch file to test.
perl -e 'local $/; my $r = <STDIN>; exit($r =~ /\? \r\nInput past end of file in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\z/ ? 0 : 1)' \
    < "$RESULT/OUT.TXT" || { od -c "$RESULT/OUT.TXT" | tail -8; exit 1; }
