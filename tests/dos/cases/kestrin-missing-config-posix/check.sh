# config.qdr missing: the native program's run gives the same drop file and
# standard output.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
cmp POSIX.OUT "$RESULT/OUT.TXT" || exit 1
