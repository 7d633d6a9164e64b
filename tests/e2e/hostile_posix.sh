#!/usr/bin/env bash
# The native program under what users and machines throw at it: a terminal
# that goes away (also one that is not the controlling terminal, so that no
# hangup signal comes), an interrupt at the key prompt, 10 MB of input with no
# line end, standard output closed early.
set -euo pipefail
kestrin=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d -t khXXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

for case in hangup hangup-at-key-prompt hangup-detached interrupt interrupt-at-key-prompt; do
  rm -rf bbs
  python3 "$here/hostile_pty.py" "$kestrin" "$case"
done

# Input with no line end: "Input past end of file", no drop file, status 1.
mkdir -p bbs
report=$'\r\nInput past end of file in module KESTRIN  at address 0000:0009\r\n'
for mb in 1 10; do
  start=$(date +%s%N)
  status=0
  head -c $((mb * 1000000)) /dev/zero | tr '\0' 'a' | "$kestrin" bbs/ > out || status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$status" = 1 ] || fail "status $status for $mb MB"
  tail -c ${#report} out | cmp -s - <(printf '%s' "$report") || fail "no report after $mb MB: $(tail -c 80 out | od -c)"
  [ ! -e bbs/DOOR.SYS ] || fail "a drop file after $mb MB"
  echo "ok   $mb MB with no line end: reported in $ms ms"
done

# Standard output closed at once: no hang, no crash, status 0, the job done.
set +o pipefail
printf 'Ace\n' | "$kestrin" bbs/ | true
status=${PIPESTATUS[1]}
set -o pipefail
[ "$status" = 0 ] || fail "status $status with standard output closed"
[ -f bbs/DOOR.SYS ] || fail "no drop file with standard output closed"
# Standard handles closed at start, no terminal: what the program opens never
# takes their place. Each run is held twice while its files are open, and its
# handles looked at: in the read of config.qdr (a FIFO, whose record comes
# late) and at the drop file's lock (taken by the test first). The dialogue
# and DOOR.SYS as with the handles open; with no input, the end of input.
python3 - "$kestrin" <<'PY' || fail "closed standard handles"
import fcntl, os, subprocess, sys, time
kestrin = sys.argv[1]
failed = False

def open_names(pid):
    names = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            names[int(fd)] = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            pass
    return names

def wait_open(p, ending):
    for _ in range(400):
        if p.poll() is not None:
            return None
        names = open_names(p.pid)
        if any(n.endswith(ending) for n in names.values()):
            return names
        time.sleep(0.025)
    return None

def case(closes, stdin, wants_drop, report):
    global failed
    for f in ("config.qdr", "CONFIG.QDR", "bbs/DOOR.SYS", "out"):
        if os.path.lexists(f):
            os.remove(f)
    os.mkfifo("CONFIG.QDR")
    door = open("bbs/DOOR.SYS", "w")
    fcntl.lockf(door, fcntl.LOCK_EX)
    def child():
        os.setsid()
        for fd in closes:
            os.close(fd)
    p = subprocess.Popen([kestrin, "bbs/"], stdin=open(stdin) if stdin else subprocess.DEVNULL,
                         stdout=open("out", "w"), preexec_fn=child)
    held = [("config.qdr", wait_open(p, "/CONFIG.QDR"))]
    try:  # without blocking: a run that has ended reads no more
        c = os.open("CONFIG.QDR", os.O_WRONLY | os.O_NONBLOCK)
        os.write(c, bytes(204))
        os.close(c)
    except OSError:
        pass
    if wants_drop:
        held.append(("DOOR.SYS", wait_open(p, "/bbs/DOOR.SYS")))
    fcntl.lockf(door, fcntl.LOCK_UN)
    door.close()
    status = p.wait(timeout=10)
    for where, names in held:
        if names is None:
            print(f"closed {closes}: never held at {where}")
            failed = True
            continue
        for fd in closes:
            if fd in names:
                print(f"closed {closes}: handle {fd} became {names[fd]} (at {where})")
                failed = True
    out = open("out", "rb").read()
    drop = os.path.getsize("bbs/DOOR.SYS")
    if status != (0 if wants_drop else 1) or (drop > 0) != wants_drop or (report and report not in out):
        print(f"closed {closes}: status {status}, DOOR.SYS {drop} bytes, output {out[-80:]!r}")
        failed = True

with open("in.txt", "w") as f:
    f.write("Ace\n")
os.makedirs("bbs", exist_ok=True)
case([1], "in.txt", True, None)
case([2], "in.txt", True, b"What name will you use for the game? ")
case([1, 2], "in.txt", True, None)
case([0], None, False, b"Input past end of file in module")
case([0, 1, 2], None, False, None)
os.remove("CONFIG.QDR")
sys.exit(1 if failed else 0)
PY
echo "ok   closed standard handles"

echo "hostile_posix: ok"
