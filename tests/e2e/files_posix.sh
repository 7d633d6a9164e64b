#!/usr/bin/env bash
# The native program on real folders: config.qdr created or read in any
# working directory, the drop file found by its DOS name and replaced, the
# files beside it left alone; the command line's folders taken exactly; and
# real faults (a file-size limit, a read-only medium, and, where strace is
# installed, failures injected at each call) never emptying or mixing a file.
# The exit status of a failing run is not checked here: the report is.
set -euo pipefail
# These runs are about files, not the terminal: run them with no controlling
# terminal, as in CI, so that a terminal's job control (timeout puts the
# program in a process group of its own) never stops them.
if [ -z "${KESTRIN_E2E_DETACHED:-}" ] && { : </dev/tty; } 2>/dev/null; then
  KESTRIN_E2E_DETACHED=1 exec setsid -w bash "$0" "$@" </dev/null
fi
kestrin=$(realpath "$1")
door_sys=$(realpath "$(dirname "$0")/../support/door_sys.py")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() { printf "Ace\r" | timeout 10 "$kestrin" "$@" >/dev/null 2>&1 || true; }
# The report and the status of one run, standard output kept in "out".
report() { printf "Ace\r" | timeout 10 "$@" >out 2>err || true; }

# An encoded sysop name: each character c stored as 2c - 1, blanks after it.
config_with() {
  python3 - "$1" <<'PY'
import sys
name = sys.argv[1].encode()
rec = bytearray(b'\0' * 172) + bytes(2 * c - 1 for c in name) + b' ' * (32 - len(name))
sys.stdout.buffer.write(bytes(rec))
PY
}

# 1. No config.qdr: an empty CONFIG.QDR stays; the drop file goes by DOS name
#    into the folder "Door Files", its look-alikes untouched.
cd "$work" && mkdir -p "one/Door Files" && cd one
printf 'backup' > "Door Files/door.sys~"
printf 'other' > "Door Files/Door.System"
status=0; printf "Ace\r" | timeout 10 "$kestrin" 'door fil.es\' >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || fail "run 1 exit status $status"
[ -f CONFIG.QDR ] && [ ! -s CONFIG.QDR ] || fail "an empty CONFIG.QDR should remain"
[ "$(cat "Door Files/door.sys~")" = backup ] || fail "door.sys~ was touched"
[ "$(cat "Door Files/Door.System")" = other ] || fail "Door.System was touched"
python3 "$door_sys" check "Door Files/DOOR.SYS" --new-config Ace || fail "run 1 wrote the wrong DOOR.SYS"

# 2. An odd working directory: config.qdr read from it, the drop file beside it
#    replacing a longer old one exactly.
odd="$work/two/.config/v1.2.3/c++/a;b/$(printf 'L%.0s' {1..60})"
mkdir -p "$odd" && cd "$odd"
config_with Sysop > config.qdr
head -c 2000 /dev/zero | tr '\0' 'x' > door.sys
status=0; printf "Ace\r" | timeout 10 "$kestrin" >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || fail "run 2 exit status $status"
[ ! -e DOOR.SYS ] || fail "door.sys should be replaced in place"
python3 "$door_sys" check door.sys Ace Sysop || fail "old contents not replaced whole, or not this folder's sysop"
[ "$(stat -c %s config.qdr)" = 204 ] || fail "config.qdr must not be written"

# 3. A read-only drop file and a missing folder: nothing is written.
cd "$work" && mkdir three && cd three
printf 'keep' > DOOR.SYS && chmod 444 DOOR.SYS
status=0; printf "Ace\r" | timeout 10 "$kestrin" >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "run 3 exit status $status"
[ "$(cat DOOR.SYS)" = keep ] || fail "a read-only drop file was written"
status=0; printf "Ace\r" | timeout 10 "$kestrin" 'nosuch\' >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "run 4 exit status $status"
[ ! -e nosuch ] && [ ! -e NOSUCH ] || fail "a missing folder was created"
[ "$(ls | sort | tr '\n' ' ')" = "CONFIG.QDR DOOR.SYS " ] || fail "unexpected files: $(ls)"


# The whole drop file of player Ace and the given sysop, and nothing else (each
# expected file built once).
whole_drop() {
  local expected="$work/expected.$2"
  [ -f "$expected" ] || python3 "$door_sys" Ace "$2" > "$expected"
  cmp -s "$1" "$expected"
}

# 4. The command line's folders: long names that share their first eight
#    characters, case variants, "..", a symbolic link, an absolute path.
cd "$work" && mkdir -p four/quandor-save four/quandor-save-copy four/cc/Game four/cc/game && cd four
config_with Four > config.qdr
ln -s quandor-save-copy to-copy
for target in quandor-save-copy/ quandor-save/ cc/game/ cc/Game/ to-copy/ "$work/four/cc/game/" \
              cc/Game/../game/ ./quandor-save-copy/; do
  find . -name DOOR.SYS -delete
  status=0; printf "Ace\r" | timeout 10 "$kestrin" "$target" >/dev/null 2>&1 || status=$?
  [ "$status" = 0 ] || fail "$target: exit status $status"
  want=$(realpath "$target")/DOOR.SYS
  [ "$(find . -name DOOR.SYS | wc -l)" = 1 ] && [ -f "$want" ] || fail "$target: written as $(find . -name DOOR.SYS)"
  whole_drop "$want" Four || fail "$target: DOOR.SYS incomplete"
done
(cd quandor-save && run ../quandor-save-copy/ && [ -f ../quandor-save-copy/DOOR.SYS ]) || fail "from a sibling"
find . -name DOOR.SYS -delete
run no-such-folder/
[ -z "$(find . -name DOOR.SYS)" ] && [ ! -e no-such-folder ] || fail "a missing folder got a drop file"

# 5. A command line of 126 bytes fits once its folders are in DOS form; one
#    that does not fit even so is refused before anything is asked or made.
deep="long-one-$(printf 'a%.0s' {1..44})/long-two-$(printf 'b%.0s' {1..43})/long-three-xyzw/ab"
mkdir -p "$deep"
[ "${#deep}" = 125 ] || fail "fixture: ${#deep} bytes"
run "$deep/"
[ "$(find . -name DOOR.SYS)" = "./$deep/DOOR.SYS" ] || fail "126 bytes: written as $(find . -name DOOR.SYS)"
find . -name DOOR.SYS -delete
cd "$work" && mkdir five && cd five
status=0; printf "Ace\r" | timeout 10 "$kestrin" "$(printf 'x%.0s' {1..127})/" >out 2>err || status=$?
[ "$status" = 2 ] || fail "a command line too long: status $status"
[ "$(wc -l < err)" = 1 ] && grep -q '^kestrin: .*126' err || fail "a command line too long: $(cat err)"
[ ! -s out ] && [ -z "$(ls | grep -v '^out$\|^err$')" ] || fail "a refused command line made $(ls)"

# 5a. The folder is the one the tail rule gives, every blank before it
#     dropped; one that is not there fails as on DOS: the name rules first
#     ("Bad file name"), then the folder ("Path not found").
cd "$work" && mkdir -p five-a/bbs && cd five-a
for args in "' bbs/'" "'' bbs/" "\"\$(printf '%124s' '')bbs/\""; do
  rm -f bbs/DOOR.SYS
  eval "report \"\$kestrin\" $args"
  [ -f bbs/DOOR.SYS ] || fail "[$args]: no bbs/DOOR.SYS: $(tail -c 80 out)"
done
for folder in x.y.z/ a+b/ 'a;b/' a=b/ .x/ 'a|b/' 'a"b/' 'a[b/' $'\tbbs/' $'b\x01/' no-such/ ' no-such/'; do
  want='Bad file name'
  case "$folder" in *no-such/) want='Path not found' ;; esac
  report "$kestrin" "$folder"
  grep -q "$want in module" out || fail "[$folder]: want $want, got: $(tail -c 80 out)"
done
[ "$(find . -name DOOR.SYS)" = ./bbs/DOOR.SYS ] || fail "a drop file where none belongs: $(find . -name DOOR.SYS)"

# 6. A file-size limit: a short write ("Disk full"), never a killed run; the
#    bytes written stay. Standard output redirected to a file under the same
#    limit does not end the run either.
cd "$work" && mkdir six && cd six
config_with Six > config.qdr
head -c 698 /dev/zero | tr '\0' o > DOOR.SYS
status=0; printf "Ace\r" | timeout 10 prlimit --fsize=100 "$kestrin" 2>/dev/null | cat > out || status=$?
grep -q 'Disk full' out || fail "file-size limit: no report: $(cat out)"
[ "$(stat -c %s DOOR.SYS)" = 100 ] || fail "file-size limit: DOOR.SYS is $(stat -c %s DOOR.SYS) bytes"
cmp -s DOOR.SYS <(python3 "$door_sys" Ace Six | head -c 100) || fail "file-size limit: not the new lines"
mkdir small && status=0
printf "Ace\r" | timeout 10 prlimit --fsize=100 "$kestrin" small/ > out.txt 2>/dev/null || status=$?
[ "$status" -lt 128 ] || fail "standard output under a file-size limit: status $status"
[ "$(stat -c %s out.txt)" = 100 ] || fail "standard output under the limit: $(stat -c %s out.txt) bytes"

# 7. A read-only medium (a read-only bind mount in a namespace of its own):
#    config.qdr there is read; an old drop file and a new one get the same
#    report, and nothing there changes.
cd "$work" && mkdir -p seven/ro/old seven/out && cd seven
config_with Seven > ro/config.qdr
printf 'old' > ro/old/DOOR.SYS
if unshare -rm true 2>/dev/null; then
  unshare -rm bash -c '
    set -e
    mount --bind ro ro && mount -o remount,ro,bind ro
    cd ro
    for prefix in old/ "" ../out/; do
      printf "Ace\r" | timeout 10 "$1" $prefix > ../out.${prefix%%/*}.txt 2>/dev/null || true
    done' _ "$kestrin"
  grep -q 'Permission denied' out.old.txt || fail "read-only, old drop file: $(cat out.old.txt)"
  grep -q 'Permission denied' out..txt || fail "read-only, new drop file: $(cat out..txt)"
  [ "$(cat ro/old/DOOR.SYS)" = old ] && [ ! -e ro/DOOR.SYS ] || fail "a read-only medium was written"
  whole_drop out/DOOR.SYS Seven || fail "config.qdr on a read-only medium was not read"
else
  echo "files_posix: read-only medium skipped (no mount namespace here)"
fi

# 8. The folder is held from the start: renamed, or swapped for a link, while
#    the run waits at its prompt, the drop file still lands in it; removed,
#    the run reports it and writes nowhere.
cd "$work" && mkdir -p eight/out eight/elsewhere && cd eight
config_with Eight > config.qdr
while_waiting() {  # a command run while kestrin out/ waits for its name
  rm -f in.fifo && mkfifo in.fifo
  timeout 10 "$kestrin" out/ < in.fifo > out.txt 2>&1 &
  local pid=$! i
  exec 7> in.fifo
  for i in $(seq 200); do grep -q 'name will you use' out.txt && break; sleep 0.05; done
  eval "$1"
  printf 'Ace\r' >&7
  exec 7>&-
  wait "$pid" || true
}
while_waiting 'mv out out.real && ln -s elsewhere out'
[ -z "$(ls elsewhere)" ] || fail "a folder swapped for a link: written through the link"
whole_drop out.real/DOOR.SYS Eight || fail "a folder swapped for a link: not in the folder named"
rm -rf out out.real && mkdir out
while_waiting 'mv out Out.Renamed'
whole_drop Out.Renamed/DOOR.SYS Eight || fail "a renamed folder: not in the folder named"
rm -rf Out.Renamed && mkdir out
while_waiting 'rmdir out && mkdir out'
grep -q 'Path not found' out.txt || fail "a removed folder: no report: $(cat out.txt)"
[ -z "$(find out elsewhere -mindepth 1)" ] || fail "a removed folder: written elsewhere"

# 9. A link at the drop file's place belonging to another user is not
#    followed ("Path/File access error"); one's own link is.
if [ "$(id -u)" = 0 ]; then
  cd "$work" && mkdir -p nine/drop && cd nine
  config_with Nine > config.qdr
  printf 'VICTIM\r\n' > victim && ln -s ../victim drop/door.sys && chown -h 65534:65534 drop/door.sys
  report "$kestrin" drop/
  grep -q 'Path/File access error' out || fail "another user's link: $(cat out)"
  [ "$(cat victim)" = $'VICTIM\r' ] && [ -L drop/door.sys ] || fail "another user's link was followed"
  chown -h 0:0 drop/door.sys
  run drop/
  whole_drop victim Nine || fail "one's own link was not followed"
else
  echo "files_posix: another user's link skipped (not root)"
fi

# 10. Runs at the same time on one drop file: 40 runs wait at the prompt,
#     then all get names of different lengths at once. Each run succeeds and
#     the file is one run's 52 lines, whole, every round, whether it was there
#     before or not.
cd "$work" && mkdir -p ten/out && cd ten
config_with Ten > config.qdr
python3 - "$kestrin" "$door_sys" <<'PY' || fail "runs at the same time"
import os, subprocess, sys, time
sys.path.insert(0, os.path.dirname(sys.argv[2]))
import door_sys
kestrin, runs = sys.argv[1], 40
for round in range(20):
    if round % 2 == 0 and os.path.exists("out/DOOR.SYS"):
        os.remove("out/DOOR.SYS")  # every other round, the runs also race to create it
    procs, writers = [], []
    for i in range(runs):
        r, w = os.pipe()
        out = open("out%d.txt" % i, "wb")
        procs.append(subprocess.Popen([kestrin, "out/"], stdin=r, stdout=out, stderr=subprocess.STDOUT))
        os.close(r)
        writers.append(w)
    deadline = time.time() + 10
    while time.time() < deadline and not all(
            b"name will you use" in open("out%d.txt" % i, "rb").read() for i in range(runs)):
        time.sleep(0.02)
    for i, w in enumerate(writers):  # at once
        os.write(w, b"N" * (1 + (i * 7) % 30) + b"\r")
    for w in writers:
        os.close(w)
    statuses = [p.wait(timeout=20) for p in procs]
    drop = open("out/DOOR.SYS", "rb").read()
    lines = drop.split(b"\r\n")
    name = lines[9] if len(lines) > 9 else b""
    whole = drop == door_sys.file(name, b"Ten")
    if statuses != [0] * runs or not whole:
        sys.exit("round %d: statuses %s, DOOR.SYS %d bytes, %d lines, name %r" %
                 (round, sorted(set(statuses)), len(drop), len(lines) - 1, name))
PY

# 10b. A run that waits for another's lock on the drop file can still be
#     ended (nothing has been cut yet): SIGTERM ends it at once, status 143,
#     and the drop file is the other run's, untouched.
cd "$work/ten"
python3 - "$kestrin" <<'PY' || fail "a run waiting for the lock"
import fcntl, os, signal, subprocess, sys, time
kestrin = sys.argv[1]
with open("out/DOOR.SYS", "r+b") as held:
    before = held.read()
    fcntl.lockf(held, fcntl.LOCK_EX)  # conflicts with the program's lock
    r, w = os.pipe()
    os.write(w, b"Ace\r")
    p = subprocess.Popen([kestrin, "out/"], stdin=r, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    os.close(r)
    deadline = time.time() + 10
    while time.time() < deadline and not any(  # waiting in the kernel's lock wait
            k in open("/proc/%d/wchan" % p.pid).read() for k in ("setlk", "lock")):
        time.sleep(0.02)
    p.send_signal(signal.SIGTERM)
    try:
        status = p.wait(timeout=3)
    except subprocess.TimeoutExpired:
        p.kill()
        sys.exit("SIGTERM did not end a run waiting for the lock")
    held.seek(0)
    if status != -signal.SIGTERM or held.read() != before:
        sys.exit("status %d, DOOR.SYS changed" % status)
    os.close(w)
PY

# 11. Faults injected at each call of a run (strace): a folder read that fails,
#    a config.qdr that appears between the open and the create, a move of the
#    file position or a cut that fails. Whatever the run reports, config.qdr
#    is never emptied or made anew, and the drop file is either the old one or
#    the whole new one, never a mix.
if ! command -v strace >/dev/null; then
  echo "files_posix: injected faults skipped (no strace)"
  echo "files_posix: ok"
  exit 0
fi
cd "$work" && mkdir -p eleven/Drop && cd eleven
config_with Eight > Config.Qdr  # found only by listing the folder
cp Config.Qdr keep.qdr
old=$(head -c 2000 /dev/zero | tr '\0' o)
calls() {  # how many times a run makes the call
  printf '%s' "$old" > Drop/DOOR.SYS
  printf "Ace\r" | timeout 10 strace -f -o trace.txt -e trace="$1" "$kestrin" drop/ >/dev/null 2>&1 || true
  grep -c "^[0-9]* *$1(" trace.txt; rm -f trace.txt
}
inject() {  # call errno n: one run with the nth call failing
  printf '%s' "$old" > Drop/DOOR.SYS
  printf "Ace\r" | timeout 10 strace -f -o /dev/null -e trace="$1" -e inject="$1:error=$2:when=$3" \
    "$kestrin" drop/ >/dev/null 2>&1 || true
  cmp -s Config.Qdr keep.qdr || fail "$1 $2 #$3: Config.Qdr changed"
  [ -z "$(ls | grep -v '^Config.Qdr$\|^keep.qdr$\|^Drop$')" ] || fail "$1 $2 #$3: made $(ls)"
  [ "$(cat Drop/DOOR.SYS)" = "$old" ] || whole_drop Drop/DOOR.SYS Eight || fail "$1 $2 #$3: DOOR.SYS mixed or wrong"
}
for call in getdents64:EIO ftruncate:EIO ftruncate:EPERM; do
  n=$(calls "${call%:*}")
  [ "$n" -gt 0 ] || [ "$call" = getdents64:EIO ] || fail "a run without $call"
  for i in $(seq 1 "$n"); do inject "${call%:*}" "${call#*:}" "$i"; done
done
# The game writes its config just as the run starts: every open of a run in turn.
rm Config.Qdr && config_with Eight > config.qdr && cp config.qdr keep.qdr
inject() {
  printf '%s' "$old" > Drop/DOOR.SYS
  printf "Ace\r" | timeout 10 strace -f -o /dev/null -e trace=openat -e inject="openat:error=ENOENT:when=$1" \
    "$kestrin" drop/ >/dev/null 2>&1 || true
  cmp -s config.qdr keep.qdr || fail "openat #$1: config.qdr changed"
  [ ! -e CONFIG.QDR ] || fail "openat #$1: CONFIG.QDR made"
  [ "$(cat Drop/DOOR.SYS)" = "$old" ] || whole_drop Drop/DOOR.SYS Eight || fail "openat #$1: DOOR.SYS mixed or wrong"
}
n=$(calls openat)
[ "$n" -ge 4 ] || fail "only $n opens in a run"
for i in $(seq 1 "$n"); do inject "$i"; done
echo "files_posix: ok"
