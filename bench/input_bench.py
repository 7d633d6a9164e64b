"""Bytes and write() calls a line editor sends to its terminal, per action.

Each action runs in a fresh process on a pseudo-terminal of 80 x 25 under
strace: the prompt is awaited, the 40-character line is typed (one read),
the keys that set the action up are sent, then the action's keys, one at a
time. Only the writes to a terminal (strace -y names the descriptor's file)
that fall between the action's first key and the end of its output count.
Used by bench/input_bench.sh; every program in one run.
"""
import fcntl, os, pty, re, select, signal, struct, sys, tempfile, termios, time

LINE = b"The quick brown fox jumps over lazy dogs"
# The same action by each editor's own key (Ins: kestrin starts in overwrite
# mode, the others insert).
KEYS = {
    "kestrin": {"left": b"\x1b[D", "right": b"\x1b[C", "bs": b"\x7f", "del": b"\x1b[3~",
                "ins": b"\x1b[2~", "cut": b"\x1b[1;5F", "erase": b"\x1b", "wleft": b"\x1b[1;5D",
                "wright": b"\x1b[1;5C", "home": b"\x1b[H", "end": b"\x1b[F"},
    "library": {"left": b"\x02", "right": b"\x06", "bs": b"\x7f", "del": b"\x04", "ins": None,
                "cut": b"\x0b", "erase": b"\x15", "wleft": b"\x1bb", "wright": b"\x1bf",
                "home": b"\x01", "end": b"\x05"},
}
LEFT20 = ["left"] * 20
# (label, typed first, set-up keys, action keys); "resize", "enter" and
# "start" are actions of their own.
ACTIONS = [
    ("Left x20, one key at a time", LINE, [], LEFT20),
    ("Right x1", LINE, LEFT20, ["right"]),
    ("Backspace at the end", LINE, [], ["bs"]),
    ("Backspace in the middle", LINE, LEFT20, ["bs"]),
    ("Del in the middle", LINE, LEFT20, ["del"]),
    ("insert one character in the middle (insert mode)", LINE, LEFT20 + ["ins"], [b"x"]),
    ("Ctrl-End, cut to the end", LINE, LEFT20, ["cut"]),
    ("Esc, erase the line", LINE, [], ["erase"]),
    ("Ctrl-Left", LINE, [], ["wleft"]),
    ("Ctrl-Right", LINE, ["home"], ["wright"]),
    ("Home", LINE, [], ["home"]),
    ("End", LINE, ["home"], ["end"]),
    ("resize 80x25 to 100x30", LINE, [], "resize"),
    ("Enter to the end of the program", LINE, [], "enter"),
    ("the first screen", b"", [], "start"),
    ("one typed character", b"", [], [b"A"]),
    ("40 characters typed ahead", b"", [], [LINE]),
]
WRITE = re.compile(r"^(?:\d+\s+)?(\d+\.\d+) write\((\d+)<([^>]*)>,.*\)\s+=\s+(-?\d+)")


def drain(fd, seconds):
    end = time.time() + seconds
    got = b""
    while True:
        left = end - time.time()
        if left <= 0:
            return got
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            return got
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got
        if not chunk:
            return got
        got += chunk


def winsize(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def measure(argv, keys, typed, setup, action):
    """Bytes and write() calls to the terminal during the action."""
    with tempfile.TemporaryDirectory() as cwd:
        log = os.path.join(cwd, "strace.log")
        begin = time.time()
        pid, fd = pty.fork()
        if pid == 0:
            winsize(0, 80, 25)
            os.chdir(cwd)
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = "C.UTF-8"
            os.execvp("strace", ["strace", "-f", "-y", "-ttt", "-e", "trace=write", "-e",
                                 "signal=none", "-o", log] + argv)
        seen = b""
        deadline = time.time() + 10
        while b"game? " not in seen and time.time() < deadline:
            seen += drain(fd, 0.05)
        drain(fd, 0.3)
        start = stop = None
        if action == "start":
            start, stop = begin, time.time()
        if typed:
            os.write(fd, typed)
            drain(fd, 0.3)
        for key in setup:
            if keys[key] is not None:
                os.write(fd, keys[key])
                drain(fd, 0.1)
        drain(fd, 0.3)
        if action == "resize":
            start = time.time()
            winsize(fd, 100, 30)
            drain(fd, 0.5)
            stop = time.time()
        elif action == "enter":
            start = time.time()
        elif action != "start":
            start = time.time()
            for key in action:
                os.write(fd, keys.get(key, key) if isinstance(key, str) else key)
                # Esc alone is told from a sequence's start by a timeout.
                drain(fd, 0.6 if key == "erase" else 0.1)
            drain(fd, 0.3)
            stop = time.time()
        os.write(fd, b"\r")
        drain(fd, 1.0)
        os.waitpid(pid, 0)
        if action == "enter":
            stop = time.time()
        os.close(fd)
        count = calls = 0
        for line in open(log):
            m = WRITE.match(line)
            if not m or not re.match(r"/dev/(pts/|tty)", m.group(3)) or int(m.group(4)) <= 0:
                continue
            if start <= float(m.group(1)) < stop:
                count += int(m.group(4))
                calls += 1
        return count, calls


def main():
    programs = [entry.split("=", 1) for entry in sys.argv[1:]]
    results = {label: [] for label, *_ in ACTIONS}
    for label, typed, setup, action in ACTIONS:
        for name, argv in programs:
            keys = KEYS["kestrin" if name in ("kestrin", "before") else "library"]
            results[label].append(measure(argv.split(), keys, typed, setup, action))
    print("| action | " + " | ".join(name for name, _ in programs) + " |")
    print("|---" * (len(programs) + 1) + "|")
    for label, *_ in ACTIONS:
        cells = [f"{n} ({c} write{'s' if c != 1 else ''})" for n, c in results[label]]
        print(f"| {label} | " + " | ".join(cells) + " |")


main()
