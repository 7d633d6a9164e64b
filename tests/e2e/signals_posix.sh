#!/usr/bin/env bash
# Every signal that would end the run, sent while the drop file is being
# written (a delay injected after its truncation), waits until the file is
# closed and then ends the run by that signal: the file is whole. Without a
# terminal (a session of its own, input from a pipe) and on a terminal of its
# own (a pseudo-terminal, the name typed as keys).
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
import os, pty, resource, select, signal, subprocess, sys, time
kestrin = sys.argv[1]
sys.path.insert(0, os.path.dirname(sys.argv[2]))
import door_sys
failures = []

def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)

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
    for sig in signal.valid_signals():
        if sig not in (signal.SIGKILL, signal.SIGSTOP):
            signal.signal(sig, signal.SIG_DFL)

def run_detached():
    p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=no_core)
    p.stdin.write(b"Ace\r")
    p.stdin.close()
    return p.pid, lambda: p.wait(timeout=20)

def run_on_pty():
    pid, fd = pty.fork()
    if pid == 0:
        no_core()
        os.execvp(command[0], command)
    def drain():
        try:
            while select.select([fd], [], [], 0)[0] and os.read(fd, 4096):
                pass
        except OSError:
            pass
    def finish():
        end = time.time() + 20
        while time.time() < end:
            drain()
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                os.close(fd)
                return -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
            time.sleep(0.01)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
        return None
    # The name as keys, once the prompt is there.
    seen, end = b"", time.time() + 10
    while b"game?" not in seen and time.time() < end:
        if select.select([fd], [], [], 0.1)[0]:
            seen += os.read(fd, 4096)
    os.write(fd, b"Ace\r")
    return pid, finish

signals = [signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
           signal.SIGXCPU, signal.SIGSYS, signal.SIGTRAP, signal.SIGPOLL, signal.SIGPWR,
           signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
           signal.SIGRTMIN, signal.SIGRTMAX]
os.makedirs("bbs", exist_ok=True)
old = b"OLD\r\n" * 100
for where, start in (("no terminal", run_detached), ("a terminal", run_on_pty)):
    for sig in signals + [signal.SIGINT]:
        name = f"{where}, {signal.Signals(sig).name}"
        with open("bbs/DOOR.SYS", "wb") as f:
            f.write(old)
        strace_pid, finish = start()
        child = traced_child(strace_pid) if wait_emptied("bbs/DOOR.SYS") else None
        if child is None:
            check(False, f"{name}: the run never reached the drop file")
            finish()
            continue
        try:
            os.kill(child, sig)
        except ProcessLookupError:
            pass  # already ended: the file and the status tell how
        status = finish()
        with open("bbs/DOOR.SYS", "rb") as f:
            drop = f.read()
        lines = drop.count(b"\r\n")
        whole = drop == door_sys.file(b"Ace", door_sys.NEW_CONFIG_SYSOP)  # no config.qdr here
        check(whole, f"{name}: DOOR.SYS whole ({lines} lines, {len(drop)} bytes)")
        # strace ends the way the program did. A break that comes only once
        # the file is written ends nothing: the run is done.
        expected = (0,) if sig == signal.SIGINT else (-sig, 128 + sig)
        check(status in expected, f"{name}: status {status}, expected {expected[-1]}")

sys.exit(1 if failures else 0)
PY
