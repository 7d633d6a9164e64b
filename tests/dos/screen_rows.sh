#!/usr/bin/env bash
# screen_rows.sh DUMP WIDTH: the characters of a SCRDUMP file as text rows,
# trailing blanks dropped (for screen.txt and for a case's check.sh).
perl -e 'my ($f, $w) = @ARGV; open my $h, "<:raw", $f or die "$f: $!\n"; local $/; my $d = <$h>;
         my $n = length($d) / 2; for (my $r = 0; $r * $w < $n; $r++) {
           my $row = ""; for my $c (0 .. $w - 1) { $row .= substr($d, 2 * ($r * $w + $c), 1); }
           $row =~ s/ +$//; print "$row\n"; }' "$1" "$2"
