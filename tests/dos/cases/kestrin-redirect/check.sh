# The drop file is the one the native program writes for the same run.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
