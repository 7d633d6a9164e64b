#!/usr/bin/env bash
# The native program's command line: -h/--help and -V/--version alone answer;
# "--" ends the options; any other argument that begins with '-' is a usage
# error. Each run has a pseudo-terminal of its own as its controlling
# terminal (a new session), so that a run which uses the terminal shows up
# whether the test runs at a terminal, in the background or in CI.
set -euo pipefail
kestrin=$(realpath "$1")
docs=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$kestrin" "$docs" <<'PY'
import fcntl, os, pty, select, subprocess, sys, termios, threading
kestrin, docs = sys.argv[1:3]
failures = []

def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)

def run(args, stdin=b"", cwd="."):
    """Runs kestrin with a fresh pseudo-terminal as its controlling terminal,
    standard input from a pipe and standard output and error collected.
    Returns (status, stdout, stderr, bytes the terminal got)."""
    master, slave = pty.openpty()
    tty_name = os.ttyname(slave)
    def own_session():
        os.setsid()
        fd = os.open(tty_name, os.O_RDWR)
        fcntl.ioctl(fd, termios.TIOCSCTTY, 0)
        os.close(fd)
    p = subprocess.Popen([kestrin] + args, cwd=cwd, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         preexec_fn=own_session)
    # The slave stays open here until the end: were the run's own descriptors
    # the last, its exit would hang up the terminal and could take bytes not
    # yet read with it.
    shown = []
    finished = threading.Event()
    def drain():  # reads as it comes, so that a run drawing its screen never blocks
        while True:
            if select.select([master], [], [], 0.05)[0]:
                shown.append(os.read(master, 4096))
            elif finished.is_set():
                return
    reader = threading.Thread(target=drain)
    reader.start()
    out, err = p.communicate(stdin, timeout=20)
    finished.set()
    reader.join()
    os.close(slave)
    os.close(master)
    return p.returncode, out, err, b"".join(shown)

def fresh(name):
    os.makedirs(name)
    return name

# Answered options: status 0, the text on standard output, nothing else.
# Long options abbreviated as getopt_long takes them.
for i, (args, first) in enumerate([
        (["-h"], b"Usage: kestrin"), (["--help"], b"Usage: kestrin"), (["--he"], b"Usage: kestrin"),
        (["-V"], b"kestrin 1.01\n"), (["--version"], b"kestrin 1.01\n"), (["--vers"], b"kestrin 1.01\n")]):
    d = fresh(f"answer{i}")
    status, out, err, shown = run(args, b"Ace\n", d)
    what = " ".join(args)
    check(status == 0 and out.startswith(first), f"{what}: status {status}, {out[:20]!r}")
    check(err == b"" and shown == b"", f"{what}: no error, terminal untouched ({err!r}, {shown[:20]!r})")
    check(os.listdir(d) == [], f"{what}: no file touched: {os.listdir(d)}")
    if first.startswith(b"Usage"):
        # As GNU tools end it: where the whole documentation is.
        check(out.endswith(b"\nFull documentation: man kestrin\n"), f"{what}: ends with the manual: {out[-40:]!r}")
    if first.startswith(b"kestrin"):
        # As GNU tools give it: the version line, the copyright line, the
        # licence and that there is no warranty.
        lines = out.decode().splitlines()
        check(len(lines) == 5 and lines[1].startswith("Copyright (C) 2026 The KESTRIN developers")
              and lines[2].startswith("License MIT")
              and lines[4] == "There is NO WARRANTY, to the extent permitted by law.",
              f"{what}: version, copyright, licence, warranty: {lines}")

# Usage errors: status 2, one line on standard error naming the program and
# the option, no file touched, nothing on the terminal, standard input unread.
for i, (args, named) in enumerate([
        (["-x"], b"-x"),
        (["--helpx"], b"--helpx"),
        (["--vers=1"], b"--vers=1"),
        (["--help=1"], b"--help=1"),
        (["--help", "x"], b"--help"),
        (["x/", "--help"], b"--help"),
        (["-h", "-V"], b"-h"),
        (["bbs/", "-q"], b"-q"),
        (["-"], b"-"),
        (["-\n\x1b[2J"], b"-??[2J"),
        ]):
    d = fresh(f"usage{i}")
    status, out, err, shown = run(args, b"Ace\n", d)
    what = repr(args)
    check(status == 2, f"{what}: status {status}")
    check(out == b"" and shown == b"", f"{what}: nothing on standard output or the terminal")
    check(err.startswith(b"kestrin: ") and err.count(b"\n") == 1 and err.endswith(b"\n")
          and named in err, f"{what}: one line naming it: {err!r}")
    check(os.listdir(d) == [], f"{what}: no file touched: {os.listdir(d)}")

# "--" ends the options: what follows is the prefix, even with a leading '-'
# (the prefix is upper-cased, as DOS's command tail).
for i, (args, made) in enumerate([
        (["--", "-h"], "-HDOOR.SYS"),
        (["--"], "DOOR.SYS"),
        (["--", "--"], "--DOOR.SYS"),
        (["--", "-save/"], "-save/DOOR.SYS"),
        # Blanks that end the command line are dropped as leading ones are.
        (["out/ "], "out/DOOR.SYS"),
        (["out/", " "], "out/DOOR.SYS"),
        ]):
    d = fresh(f"prefix{i}")
    os.makedirs(os.path.join(d, "-save"))
    os.makedirs(os.path.join(d, "out"))
    status, out, err, shown = run(args, b"Ace\n", d)
    what = repr(args)
    check(status == 0 and err == b"", f"{what}: status {status}, {err!r}")
    check(shown == b"", f"{what}: the terminal left alone (both handles redirected)")
    path = os.path.join(d, made)
    check(os.path.isfile(path) and open(path, "rb").read().split(b"\r\n")[9] == b"Ace",
          f"{what}: drop file {made} with the name ({sorted(os.listdir(d))})")
    strays = [f for _, _, files in os.walk(d) for f in files
              if f not in (os.path.basename(made), "CONFIG.QDR")]
    check(strays == [], f"{what}: no other file: {strays}")

# The documents say what --help says: the same synopsis, and the drop file
# by its name on disk.
usage = subprocess.run([kestrin, "--help"], capture_output=True).stdout.decode()
synopsis = usage.splitlines()[0].removeprefix("Usage: ")
readme = open(os.path.join(docs, "README.md")).read()
manual = subprocess.run(["man", "-l", os.path.join(docs, "doc/kestrin.1")], capture_output=True,
                        env=dict(os.environ, MANWIDTH="80")).stdout.decode()
check(("    " + synopsis + " ") in readme, f"README's synopsis is --help's {synopsis!r}")
check(("SYNOPSIS\n       " + synopsis + "\n") in manual, f"the manual's synopsis is --help's {synopsis!r}")
for name, text in [("--help", usage), ("README.md", readme), ("kestrin.1", manual),
                   ("KESTRIN.TXT", open(os.path.join(docs, "doc/KESTRIN.TXT")).read())]:
    check("Door.Sys" not in text and "DOOR.SYS" in text, f"{name} names the drop file DOOR.SYS")

sys.exit(1 if failures else 0)
PY
echo "options_posix: ok"
