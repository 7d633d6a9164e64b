# config.qdr was missing: it is created empty under its upper-case name (the
# expect/ entry matches any case), and the sysop line (35) of the drop file
# is 32 bytes of code 0.
[ -f "$RESULT/CONFIG.QDR" ] || { echo "no CONFIG.QDR:"; ls "$RESULT"; exit 1; }
line35=$(sed -n '35p' "$RESULT/BBS/DOOR.SYS" | od -An -v -tx1 | tr -d ' \n')
[ "$line35" = "$(printf '00%.0s' $(seq 32))0d0a" ] || { echo "line 35: $line35"; exit 1; }
