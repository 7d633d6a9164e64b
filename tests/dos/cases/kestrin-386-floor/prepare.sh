# Copies of KESTRIN.COM whose processor test is made to see an older CPU
# (DOSBox always emulates a 386 or later): KEST86 takes the 8086/8088 branch
# (FLAGS bits 12-15 stuck at one: the JE after CMP AX,F000h made a JMP),
# KEST286 the 286 branch (bits 12-15 stuck at zero: the JNZ to the 386 path
# made two NOPs).
perl -0777 -e 'my $d = <STDIN>; $d =~ s/\x3d\x00\xf0\x74/\x3d\x00\xf0\xeb/ or die "no 8086 test"; print $d' \
    < "$DOS_BIN/KESTRIN.COM" > KEST86.COM
perl -0777 -e 'my $d = <STDIN>; $d =~ s/\xa9\x00\xf0\x75./\xa9\x00\xf0\x90\x90/s or die "no 286 test"; print $d' \
    < "$DOS_BIN/KESTRIN.COM" > KEST286.COM
