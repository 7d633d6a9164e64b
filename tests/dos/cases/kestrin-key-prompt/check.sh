# A failure at the console on real DOS: the report, an empty line, the key
# prompt; the key typed after the prompt's flush (KEYS <Pause>) ends the run.
bash "$DOS_TESTS/screen_rows.sh" "$RESULT/SCREEN.DMP" 80 | head -8 > rows.txt
perl -e 'local $/; my $r = <STDIN>; exit($r =~ /\AKESTRIN v1\.01\.  Runs Quandor #2 straight from DOS\.\n\nWhat name will you use for the game\? Ace\n\nPath not found in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\n\nHit any key to return to system\n\n\z/ ? 0 : 1)' < rows.txt ||
    { cat rows.txt; exit 1; }
