# Ctrl-Break as the answer to the key prompt, on a kernel that checks the
# BIOS break flag when the line end after the prompt is written: no ^C, the
# screen as the prompt left it, every vector back (BRKFLAG.LOG).
bash "$DOS_TESTS/screen_rows.sh" "$RESULT/SCREEN.DMP" 80 | head -8 > rows.txt
perl -e 'local $/; my $r = <STDIN>; exit($r =~ /\AKESTRIN v1\.01\.  Runs Quandor #2 straight from DOS\.\n\nWhat name will you use for the game\? Ace\n\nPath not found in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\n\nHit any key to return to system\n\n\z/ ? 0 : 1)' < rows.txt ||
    { cat rows.txt; exit 1; }
