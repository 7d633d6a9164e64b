# A byte 3 in redirected input ends the run (DOSBox's keyboard flush never
# returns with standard input a file) with the native program's output.
bash "$DOS_TESTS/posix_same_run.sh" "$CASE"
[ $? -le 1 ] || exit 1  # the exit status is not what this case checks
cmp POSIX.OUT "$RESULT/OUT.TXT" || { od -c "$RESULT/OUT.TXT" | head; od -c POSIX.OUT | head; exit 1; }
