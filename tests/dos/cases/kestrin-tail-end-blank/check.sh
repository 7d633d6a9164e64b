# BBS holds the two drop files and nothing else: no name with a blank in it.
found=$(cd "$RESULT/BBS" && ls -A | tr '\n' '/')
[ "$found" = DOOR.SYS/XDOOR.SYS/ ] || { echo "BBS holds: $found"; exit 1; }
# The tail as DOS passed it, through the launcher's rule: both end blanks gone.
seen=$(head -1 "$RESULT/SEEN.TXT" | tr -d '\r')
[ "$seen" = 'as given [SEEN.TXT TAIL C:\BBS\] 21' ] || { echo "the tail read as: $seen"; exit 1; }
# Both are the drop file the native program writes for the same name.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
for f in DOOR.SYS XDOOR.SYS; do cmp BBS/DOOR.SYS "$RESULT/BBS/$f" || exit 1; done
python3 "$DOS_TESTS/../support/door_sys.py" check "$RESULT/BBS/DOOR.SYS" Ace "The Sysop" || exit 1
