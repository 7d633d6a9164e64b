#!/usr/bin/env bash
# The native program's ways out: its options, and a closed standard output.
set -euo pipefail
kestrin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$kestrin" <<'PY'
import os, signal, subprocess, sys, time
kestrin = sys.argv[1]
failures = []

def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)

# --help and --version, alone, answer and touch nothing.
for option, first in (("--help", b"Usage: kestrin"), ("--version", b"kestrin 1.01")):
    os.makedirs("quiet", exist_ok=True)
    p = subprocess.run([kestrin, option], cwd="quiet", stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, timeout=20)
    check(p.returncode == 0 and p.stdout.startswith(first), f"{option}: {p.stdout[:20]!r}")
    check(not os.listdir("quiet"), f"{option}: no file touched")

# The exit status a script can test, for every way to the end: 0 only when
# the drop file was written whole. Each run is in a session of its own, with
# no terminal, so it draws nowhere and asks for no key.
os.makedirs("bbs", exist_ok=True)
for what, typed, prefix, status, report in (
        ("a typical run", b"Ace\r", "bbs/", 0, b""),
        ("a failure", b"Ace\r", "nowhere/", 1, b"\r\nPath not found in module KESTRIN  at address 0000:000A\r\n"),
        ("the end of input", b"Ace", "bbs/", 1, b"\r\nInput past end of file in module KESTRIN  at address 0000:0009\r\n"),
        ("a break", b"Ac\x03Never\r", "bbs/", 1, b"*Break*")):
    if os.path.exists("bbs/DOOR.SYS"):
        os.remove("bbs/DOOR.SYS")
    p = subprocess.run([kestrin, prefix], input=typed, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       start_new_session=True, timeout=20)
    check(p.returncode == status, f"{what}: status {p.returncode}, expected {status}")
    check(p.stdout.endswith(report), f"{what}: ends with {p.stdout[-70:]!r}")
    check(os.path.exists("bbs/DOOR.SYS") == (status == 0), f"{what}: a drop file only after status 0")

# Standard output is a pipe whose reader has gone before the first write:
# every write fails, and the run still ends with status 0.
r, w = os.pipe()
os.close(r)
p = subprocess.run([kestrin], input=b"Ace\r", stdout=w, stderr=subprocess.PIPE, timeout=20)
os.close(w)
check(p.returncode == 0, f"closed standard output: status {p.returncode}")

# The same with the reader gone after the first bytes.
p = subprocess.Popen(f"'{kestrin}' | head -c 5 >/dev/null; echo ${{PIPESTATUS[0]}}",
                     shell=True, executable="/bin/bash", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
out, _ = p.communicate(b"Ace\r", timeout=20)
check(out.strip() == b"0", f"standard output closed early: status {out.strip().decode()}")

sys.exit(1 if failures else 0)
PY
