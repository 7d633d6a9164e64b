# config.qdr was missing: it is created empty under its upper-case name, and
# the sysop line (35) is 32 bytes of code 0. The drop file is the native
# program's for the same run.
[ -f "$RESULT/CONFIG.QDR" ] && [ ! -s "$RESULT/CONFIG.QDR" ] || { echo "no empty CONFIG.QDR"; ls "$RESULT"; exit 1; }
line35=$(sed -n '35p' "$RESULT/BBS/DOOR.SYS" | od -An -tx1 | tr -d ' \n')
[ "$line35" = "$(printf '00%.0s' $(seq 32))0d" ] || { echo "line 35: $line35"; exit 1; }
bash "$DOS_TESTS/posix_same_run.sh" "$CASE" || exit 1
cmp BBS/DOOR.SYS "$RESULT/BBS/DOOR.SYS" || exit 1
cmp POSIX.OUT "$RESULT/OUT.TXT" || exit 1
