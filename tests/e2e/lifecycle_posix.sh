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
