# The refused runs ended with status 1 before anything else ran, and the
# unpatched program went on past the test on this 386+. The code up to the 386 path uses only
# 8086 instructions: no operand or address size prefix, no 0Fh opcode, none
# of the 186/286 additions.
grep -q "What name" "$RESULT/NEW/O386.TXT" && [ -f "$RESULT/NEW/DOOR.SYS" ] || { echo "the 386 run did not get to the prompt"; exit 1; }
objdump -D -b binary -m i8086 --adjust-vma=0x100 "$DOS_BIN/KESTRIN.COM" |
    awk -F'\t' '/^ +[0-9a-f]+:/ {
        split($2, b, " "); op = b[1]
        if ($3 ~ /mov +%cs,%ax/) { done = 1; exit }
        if (op ~ /^(0f|66|67|60|61|62|63|64|65|68|69|6a|6b|6c|6d|6e|6f|c0|c1|c8|c9|d6|f1)$/) {
            print "not 8086: " $0; bad = 1 }
        n++ }
        END { if (!done) { print "no end of the processor test"; bad = 1 }
              if (n < 20) { print "too few instructions: " n; bad = 1 }
              exit bad }'
