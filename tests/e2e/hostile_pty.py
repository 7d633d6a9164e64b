#!/usr/bin/env python3
"""The native program on a pseudo-terminal that goes away, or that gets an
interrupt at the key prompt. A "detached" case gives the program the
terminal as its handles 0, 1 and 2 only, in a session with no controlling
terminal (as setsid does), so that no SIGHUP tells it the terminal has gone.
Usage: hostile_pty.py KESTRIN CASE, run in a scratch folder; prints what
happened and exits non-zero on a fault."""
import os, pty, select, signal, sys, time

prog, case = sys.argv[1], sys.argv[2]
os.makedirs("bbs", exist_ok=True)
prefix = "nowhere/" if case.endswith("key-prompt") else "bbs/"
if "detached" in case:
    fd, slave = os.openpty()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.close(fd)
        for handle in (0, 1, 2):
            os.dup2(slave, handle)
        os.execv(prog, [prog, prefix])
    os.close(slave)
else:
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(prog, [prog, prefix])

seen = b""
def wait_for(text, seconds=10):
    global seen
    end = time.time() + seconds
    while text not in seen and time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.1)
        if r:
            try:
                seen += os.read(fd, 4096)
            except OSError:
                break
    if text not in seen:
        sys.exit(f"FAIL {case}: never saw {text!r}")

def wait_end(seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        p, status = os.waitpid(pid, os.WNOHANG)
        if p:
            return status
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    sys.exit(f"FAIL {case}: still running {seconds} s later")

wait_for(b"game?")
os.write(fd, b"Ac")
wait_for(b"Ac")
if case.endswith("key-prompt"):
    os.write(fd, b"e\r")
    wait_for(b"system")  # the display skips the blank cells between words
    time.sleep(0.5)  # past the pause
if case.startswith("hangup"):
    os.close(fd)  # the terminal goes away
    status = wait_end()
    how = f"signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status) else f"status {os.WEXITSTATUS(status)}"
    if os.WIFSIGNALED(status) and os.WTERMSIG(status) not in (signal.SIGHUP,):
        sys.exit(f"FAIL {case}: ended by {how}")
elif case.startswith("interrupt"):
    os.kill(pid, signal.SIGINT)
    status = wait_end() if case.endswith("key-prompt") else None
    if status is None:  # at the name prompt it is a break: the key prompt follows
        wait_for(b"*Break*")
        wait_for(b"system")  # the display skips the blank cells between words
        time.sleep(0.5)
        os.write(fd, b"x")
        status = wait_end()
    # A break, or a failure whose key prompt the interrupt answered: status 1.
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
        sys.exit(f"FAIL {case}: status {status}")
    how = "status 1"
    os.close(fd)
if os.path.exists("bbs/DOOR.SYS"):
    sys.exit(f"FAIL {case}: a drop file was written")
print(f"ok   {case}: ended ({how}), no drop file")
