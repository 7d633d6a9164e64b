# SCRDUMP follows the text mode: 40 x 25 and 80 x 50 cells.
[ "$(stat -c %s "$RESULT/S40.DMP")" = 2000 ] && [ "$(stat -c %s "$RESULT/S50.DMP")" = 8000 ] ||
    { ls -l "$RESULT"; exit 1; }
