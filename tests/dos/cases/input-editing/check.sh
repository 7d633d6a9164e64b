# The name typed with Backspace, Home, Ins, End, Left, Ctrl-Left and Del
# stands on lines 10 and 36 of the drop file, and on the screen.
door=$(find "$RESULT" -maxdepth 1 -iname door.sys | head -1)
[ -n "$door" ] || { echo "no DOOR.SYS"; exit 1; }
python3 - "$door" <<'PY'
import sys
name = b"Dr John jith!"
lines = [b"COM0:", b"0", b"0", b"0", b"0", b"Y", b"N", b"N", b"N", name, b"Nowhere, Special"]
lines += [b"0"] * 6 + [b"30000", b"500", b"GR"] + [b"0"] * 14 + [b"The Sysop", name] + [b"0"] * 16
want = b"".join(l + b"\r\n" for l in lines)
got = open(sys.argv[1], "rb").read()
if got != want:
    print("DOOR.SYS differs:", got[:300])
    sys.exit(1)
PY
