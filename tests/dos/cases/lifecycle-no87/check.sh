# With the coprocessor kept out of use or not, the drop file is the one the
# native program writes for the same run.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
python3 "$DOS_TESTS/../support/door_sys.py" check "$RESULT/BBS/DOOR.SYS" Ace "The Sysop" || exit 1
