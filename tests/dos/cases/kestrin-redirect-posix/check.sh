# The same run of the native program writes the same drop file and the same
# standard output, byte for byte.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp POSIX.OUT "$RESULT/OUT.TXT" || { od -c POSIX.OUT | head; exit 1; }
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
