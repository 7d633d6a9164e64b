# A missing drop-file folder with standard output redirected: the file gets
# the dialogue, CR LF, the report line with the real segment and offset of
# the drop file's open, CR LF, and no key prompt (the second run, whose keys
# are all used by the name, would wait for ever if one were asked). Both runs
# name the same call.
addr() {
    perl -e 'local $/; my $r = <STDIN>;
        exit 1 unless $r =~ /\AKESTRIN v1\.01\.  Runs Quandor #2 straight from DOS\.\r\n\r\nWhat name will you use for the game\? Ace\r\n\r\nPath not found in module KESTRIN  at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n\z/;
        exit 1 if $1 eq "0000"; print "$1:$2\n"' < "$1"
}
a=$(addr "$RESULT/OUT.TXT") || { od -c "$RESULT/OUT.TXT" | tail -8; exit 1; }
b=$(addr "$RESULT/OUT2.TXT") || { od -c "$RESULT/OUT2.TXT" | tail -8; exit 1; }
[ "${a#*:}" = "${b#*:}" ] || { echo "offsets differ: $a $b"; exit 1; }
echo "report at $a"
