#!/usr/bin/env python3
"""Start to the prompt on a terminal: from the spawn to "game?" on an 80x25
pseudo-terminal of the program's own (a new session, the terminal its
controlling one), kestrin and the direct floor interleaved, then the name
typed; the peak RSS as the prompt shows. Medians; not part of the tests.
KESTRIN_BASE=path adds another build of kestrin to the same interleaved run.
    bench/start_bench.py KESTRIN FLOOR_DIRECT [rounds]"""
import fcntl, os, select, statistics, struct, sys, tempfile, termios, time

programs = {"kestrin": os.path.realpath(sys.argv[1]), "floor_direct": os.path.realpath(sys.argv[2])}
if os.environ.get("KESTRIN_BASE"):
    programs["base"] = os.path.realpath(os.environ["KESTRIN_BASE"])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 200
work = tempfile.mkdtemp(prefix="kstart")
os.makedirs(os.path.join(work, "bbs"))
with open(os.path.join(work, "config.qdr"), "wb") as f:
    f.write(bytes(172) + b"\247\317\311\077\245\361\345\335\337" + b" " * 23)


def one(path):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    name = os.ttyname(slave)
    os.close(slave)
    actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),  # after setsid: the controlling terminal
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    env = {"TERM": "xterm", "PATH": "/usr/bin:/bin"}
    os.chdir(work)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(path, [path, "bbs/"], env, file_actions=actions, setsid=True)
    seen = b""
    while b"game?" not in seen:
        select.select([master], [], [], 5)
        seen += os.read(master, 4096)
    shown = time.perf_counter_ns() - start
    with open(f"/proc/{pid}/status") as f:  # the program's own, since its exec
        peak = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
    os.write(master, b"Ace\r")
    while True:
        try:
            if select.select([master], [], [], 0.05)[0]:
                os.read(master, 4096)
        except OSError:
            pass
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
    os.close(master)
    return shown / 1000, peak


times = {k: [] for k in programs}
rss = {k: [] for k in programs}
for name, path in programs.items():
    one(path)  # warm the caches
for _ in range(rounds):
    for name, path in programs.items():
        t, r = one(path)
        times[name].append(t)
        rss[name].append(r)
floor_t = statistics.median(times["floor_direct"])
floor_r = statistics.median(rss["floor_direct"])
print(f"{'measure':28} {'kestrin':>10} {'floor':>10} {'ratio':>7}")
kt = statistics.median(times["kestrin"])
kr = statistics.median(rss["kestrin"])
print(f"{'spawn to game? (us, median)':28} {kt:10.0f} {floor_t:10.0f} {kt / floor_t:7.2f}")
print(f"{'peak RSS at the prompt (kB)':28} {kr:10.0f} {floor_r:10.0f} {kr / floor_r:7.2f}")
if "base" in programs:
    bt, br = statistics.median(times["base"]), statistics.median(rss["base"])
    print(f"{'base: spawn to game? (us)':28} {bt:10.0f} {floor_t:10.0f} {bt / floor_t:7.2f}")
    print(f"{'base: peak RSS (kB)':28} {br:10.0f} {floor_r:10.0f} {br / floor_r:7.2f}")
