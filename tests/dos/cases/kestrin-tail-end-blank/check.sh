# BBS holds the two drop files and nothing else: no name with a blank in it.
found=$(cd "$RESULT/BBS" && ls -A | tr '\n' '/')
[ "$found" = DOOR.SYS/XDOOR.SYS/ ] || { echo "BBS holds: $found"; exit 1; }
# The tail as DOS passed it, through the launcher's rule: both end blanks gone.
seen=$(head -1 "$RESULT/SEEN.TXT" | tr -d '\r')
[ "$seen" = 'as given [SEEN.TXT TAIL C:\BBS\] 21' ] || { echo "the tail read as: $seen"; exit 1; }
