# Keys that only the enhanced keyboard's own functions (int 16h 10h and 11h)
# deliver: Shift-, Ctrl- and Alt-F11 and F12 beep (a BEL on the redirected
# standard output), F12 does nothing, and the characters around them stay.
# Function 00h would drop them silently, before the next key.
bells=$(tr -cd '\007' <"$RESULT/OUT.TXT" | wc -c)
[ "$bells" -eq 3 ] || { echo "$bells beeps for Shift-F11, Ctrl-F12 and Alt-F11, not 3"; exit 1; }
door=$(find "$RESULT/BBS" -maxdepth 1 -iname door.sys | head -1)
[ -n "$door" ] || { echo "no DOOR.SYS"; exit 1; }
name=$(sed -n 10p "$door" | tr -d '\r')
[ "$name" = abcd ] || { echo "name on line 10: '$name', not 'abcd'"; exit 1; }
