# The drop file is the native program's, byte for byte, and so is OUT.TXT.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp POSIX.OUT "$RESULT/OUT.TXT" || exit 1
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
