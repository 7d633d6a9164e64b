"""Bytes and write() calls a line editor sends to its terminal, per key.

Runs each program on a pseudo-terminal of 80 x 25 under strace, sends keys
at known times, and counts the writes (all but those to standard error)
that fall between one key and the next. Used by bench/input_bench.sh.
"""
import fcntl, os, pty, re, select, struct, sys, tempfile, termios, time

SCENARIO = [
    ("typed 'A', one key", b"A"),
    ("typed 'c', one key", b"c"),
    ("typed 'e', one key", b"e"),
    ("16 characters typed ahead (one read)", b"abcdefghijklmnop"),
    ("Ctrl-U, erase the line", b"\x15"),
    ("40 characters typed ahead", b"0123456789" * 4),
    ("20 x Left typed ahead", b"\x1b[D" * 20),
    ("Backspace in the middle of 40", b"\x7f"),
]
WRITE = re.compile(r"^(?:\d+\s+)?(\d+\.\d+) write\((\d+),.*\)\s+=\s+(-?\d+)")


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


def run(label, argv, cwd):
    log = os.path.join(cwd, "strace.log")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(cwd)
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        os.execvp("strace", ["strace", "-f", "-ttt", "-e", "trace=write", "-e", "signal=none",
                             "-o", log] + argv)
    seen = b""
    deadline = time.time() + 10
    while b"game? " not in seen and time.time() < deadline:
        seen += drain(fd, 0.1)
    drain(fd, 0.3)
    marks = []
    for name, keys in SCENARIO:
        marks.append((name, time.time()))
        os.write(fd, keys)
        drain(fd, 0.25)
    marks.append(("end", time.time()))
    os.write(fd, b"\r")
    drain(fd, 1.0)
    os.waitpid(pid, 0)
    writes = []
    for line in open(log):
        m = WRITE.match(line)
        if m and m.group(2) != "2" and int(m.group(3)) > 0:
            writes.append((float(m.group(1)), int(m.group(3))))
    print(label)
    for (name, start), (_, stop) in zip(marks, marks[1:]):
        inside = [n for t, n in writes if start <= t < stop]
        print(f"  {name:40s} {sum(inside):6d} bytes {len(inside):4d} write()")


def main():
    for entry in sys.argv[1:]:
        label, argv = entry.split("=", 1)
        with tempfile.TemporaryDirectory() as cwd:
            run(label, argv.split(), cwd)


main()
