# The name typed with Backspace, Home, Ins, End, Left, Ctrl-Left and Del
# stands on lines 10 and 36 of the drop file, and on the screen.
door=$(find "$RESULT" -maxdepth 1 -iname door.sys | head -1)
[ -n "$door" ] || { echo "no DOOR.SYS"; exit 1; }
python3 "$DOS_TESTS/../support/door_sys.py" check "$door" "Dr John jith!" "The Sysop" || exit 1
