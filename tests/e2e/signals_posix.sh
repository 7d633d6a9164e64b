#!/usr/bin/env bash
# Every signal the kernel has (1 to SIGRTMAX, all but KILL and STOP), sent
# while the drop file is being written (a delay injected after its
# truncation): one that would end the run waits until the file is closed and
# then ends the run by that signal; any other leaves the run to finish. Either
# way the file is whole. Without a terminal (a session of its own, input from
# a pipe) and on a terminal of its own (a pseudo-terminal, the name typed as
# keys), whose modes are given back as they were.
set -euo pipefail
kestrin=$(realpath "$1")
door_sys=$(realpath "$(dirname "$0")/../support/door_sys.py")
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace cannot trace here" >&2
  exit 0
fi
# A sanitizer build's own fault handlers would answer SIGSEGV before the
# program's default action.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$kestrin" "$door_sys" <<'PY'
import fcntl, multiprocessing, os, resource, select, signal, subprocess, sys, termios, time
kestrin = sys.argv[1]
sys.path.insert(0, os.path.dirname(sys.argv[2]))
import door_sys
base = os.getcwd()

# strace stands in the process tree between us and the program: the program
# is the child of strace running the program's file (strace forks short-lived
# children of its own at start).
def traced_child(strace_pid):
    try:
        with open(f"/proc/{strace_pid}/task/{strace_pid}/children") as f:
            kids = [int(k) for k in f.read().split()]
    except OSError:
        return None
    for kid in kids:
        try:
            if os.readlink(f"/proc/{kid}/exe") == kestrin:
                return kid
        except OSError:
            pass
    return None

# The delay comes after ftruncate has emptied the old file: the signal is
# sent once the file is seen empty, well inside the delay.
def wait_emptied(path, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if os.path.getsize(path) == 0:
            return True
        time.sleep(0.002)
    return False

command = ["strace", "-o", "/dev/null", "-e", "trace=ftruncate",
           "-e", "inject=ftruncate:delay_exit=400000", kestrin, "bbs/"]

# No core files, and every signal at its default action whatever this test
# was started under (nohup ignores SIGHUP, a background job SIGINT).
def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    for sig in range(1, signal.SIGRTMAX + 1):
        if sig not in (signal.SIGKILL, signal.SIGSTOP, 32, 33):
            signal.signal(sig, signal.SIG_DFL)

def status_of(wstatus):
    return -os.WTERMSIG(wstatus) if os.WIFSIGNALED(wstatus) else os.WEXITSTATUS(wstatus)

def run_detached():
    p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=no_core)
    p.stdin.write(b"Ace\r")
    p.stdin.close()
    return p.pid, lambda: (p.wait(timeout=20), True)

def run_on_pty():
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.closerange(3, 256)
        no_core()
        os.execvp(command[0], command)
    os.close(slave)
    def drain():
        try:
            while select.select([master], [], [], 0)[0] and os.read(master, 4096):
                pass
        except OSError:
            pass
    def finish():
        end = time.time() + 20
        status = None
        while time.time() < end:
            drain()
            done, wstatus = os.waitpid(pid, os.WNOHANG)
            if done:
                status = status_of(wstatus)
                break
            time.sleep(0.01)
        if status is None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        # The master reads the terminal's modes as the program's side has them.
        restored = termios.tcgetattr(master) == before
        os.close(master)
        return status, restored
    # The name as keys, once the prompt is there.
    seen, end = b"", time.time() + 10
    while b"game?" not in seen and time.time() < end:
        if select.select([master], [], [], 0.1)[0]:
            seen += os.read(master, 4096)
    os.write(master, b"Ace\r")
    return pid, finish

# Signals whose default action does not end a process, those the program
# ignores, and the break, which comes too late to break anything: the run
# ends as it would have without them.
not_ending = {signal.SIGCHLD, signal.SIGCONT, signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU,
              signal.SIGURG, signal.SIGWINCH, signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT}

def one_case(case):
    where, sig = case
    name = f"{where}, signal {sig}"
    folder = os.path.join(base, f"{where.replace(' ', '-')}-{sig}")
    os.makedirs(folder + "/bbs")
    os.chdir(folder)
    with open("bbs/DOOR.SYS", "wb") as f:
        f.write(b"OLD\r\n" * 100)
    strace_pid, finish = (run_detached if where == "no terminal" else run_on_pty)()
    child = traced_child(strace_pid) if wait_emptied("bbs/DOOR.SYS") else None
    if child is None:
        finish()
        return [(False, f"{name}: the run never reached the drop file")]
    try:
        os.kill(child, sig)
    except ProcessLookupError:
        pass  # already ended: the file and the status tell how
    status, restored = finish()
    with open("bbs/DOOR.SYS", "rb") as f:
        drop = f.read()
    lines = drop.count(b"\r\n")
    whole = drop == door_sys.file(b"Ace", door_sys.NEW_CONFIG_SYSOP)  # no config.qdr here
    # strace ends the way the program did (by the signal, or with 128 + the
    # signal's number where strace cannot raise it on itself).
    expected = (0,) if sig in not_ending else (-sig, 128 + sig)
    return [(whole, f"{name}: DOOR.SYS whole ({lines} lines, {len(drop)} bytes)"),
            (status in expected, f"{name}: status {status}, expected {expected[0]}"),
            (restored, f"{name}: the terminal's modes as they were")]

signals = [s for s in range(1, signal.SIGRTMAX + 1) if s not in (signal.SIGKILL, signal.SIGSTOP)]
cases = [(where, sig) for where in ("no terminal", "a terminal") for sig in signals]
with multiprocessing.Pool(6) as pool:
    results = [r for rows in pool.map(one_case, cases) for r in rows]
failures = 0
for ok, what in results:
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok
sys.exit(1 if failures else 0)
PY
