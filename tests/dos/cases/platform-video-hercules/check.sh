# The attributes of the cells DOSCHECK drew: 1Eh for the direct stores at
# row 1, 70h for the BIOS write at row 2 column 3, 07h for the scrolled S.
cell() { od -An -tx1 -j $((2 * (($1 - 1) * 80 + $2 - 1))) -N2 "$RESULT/SCREEN.DMP" | tr -d ' '; }
[ "$(cell 1 1)" = 641e ] && [ "$(cell 1 6)" = 741e ] && [ "$(cell 1 7)" = 2007 ] &&
    [ "$(cell 2 3)" = 4270 ] && [ "$(cell 2 5)" = 4270 ] && [ "$(cell 2 6)" = 2007 ] &&
    [ "$(cell 3 1)" = 5307 ] && [ "$(cell 4 1)" = 2007 ] || {
    echo "cells: $(cell 1 1) $(cell 1 6) $(cell 1 7) $(cell 2 3) $(cell 2 5) $(cell 2 6) $(cell 3 1) $(cell 4 1)"
    exit 1
}
