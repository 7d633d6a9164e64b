# The name typed as keys gives the drop file the native program writes for
# the same name.
cp -r "$CASE/drive/." . && mkdir -p BBS
printf 'Ace\r' | "$KESTRIN_POSIX" "$PWD/BBS/" > /dev/null || exit 1
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
python3 "$DOS_TESTS/../support/door_sys.py" check "$RESULT/BBS/DOOR.SYS" Ace "The Sysop" || exit 1
