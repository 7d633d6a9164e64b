#!/usr/bin/env python3
"""The DOOR.SYS a run must write, for the shell and Python checks.

Built from the tests' own table of the lines (door_sys_lines.inc, which the
C++ tests read too), never from the program's.

As a module: file(player, sysop) gives the bytes, lines(...) the lines.
As a command:
    door_sys.py [--new-config] PLAYER [SYSOP]        the file on standard output
    door_sys.py check FILE [--new-config] PLAYER [SYSOP]
                                                    status 0 when FILE is that file,
                                                    else 1 and what differs
--new-config: the sysop's name that a new, empty config.qdr gives (32 zero bytes).
"""
import os
import re
import sys

_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "door_sys_lines.inc")
NEW_CONFIG_SYSOP = b"\0" * 32
LINE_END = b"\r\n"


def _rows():
    rows = []
    with open(_TABLE, encoding="ascii") as f:
        for line in f:
            m = re.match(r'\s*(?:FIXED\("((?:[^"\\]|\\.)*)"\)|(PLAYER|SYSOP)\(\))', line)
            if m:
                rows.append(m.group(1).encode() if m.group(1) is not None else m.group(2))
    return rows


ROWS = _rows()


def field(name):
    """A name as its line holds it: 252 bytes at most, 10, 13 and 26 as blanks."""
    return bytes(32 if b in (10, 13, 26) else b for b in name[:252])


def lines(player, sysop):
    names = {"PLAYER": field(player), "SYSOP": field(sysop)}
    return [names[r] if isinstance(r, str) else r for r in ROWS]


def file(player, sysop):
    return b"".join(line + LINE_END for line in lines(player, sysop))


def _names(args):
    new = "--new-config" in args
    args = [os.fsencode(a) for a in args if a != "--new-config"]
    player = args[0] if args else b""
    sysop = NEW_CONFIG_SYSOP if new else (args[1] if len(args) > 1 else b"")
    return player, sysop


def main(argv):
    if argv and argv[0] == "check":
        with open(argv[1], "rb") as f:
            got = f.read()
        want = file(*_names(argv[2:]))
        if got == want:
            return 0
        got_lines = got.split(LINE_END)
        for i, line in enumerate(want.split(LINE_END)):
            if i >= len(got_lines) or got_lines[i] != line:
                seen = got_lines[i] if i < len(got_lines) else "(none)"
                print("%s: line %d is %r, expected %r (%d bytes, expected %d)" %
                      (argv[1], i + 1, seen, line, len(got), len(want)), file=sys.stderr)
                break
        else:
            print("%s: %d bytes, expected %d" % (argv[1], len(got), len(want)), file=sys.stderr)
        return 1
    sys.stdout.buffer.write(file(*_names(argv)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
