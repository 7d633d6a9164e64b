# Standard output redirected to OUT.TXT holds what the native program writes
# to its standard output for the same run.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp POSIX.OUT "$RESULT/OUT.TXT" || { od -c POSIX.OUT | head; od -c "$RESULT/OUT.TXT" | head; exit 1; }
