#!/usr/bin/env bash
# DOSBox harness for the cases in tests/dos/cases (format: cases/README.md).
#
#   dosbox_cases.sh run   WORK BIN POSIX CASE_DIR...   run the cases in DOSBox
#   dosbox_cases.sh check WORK BIN POSIX CASE_DIR      check one case's results
#
# run copies each case's drive/ into its own folder, runs prepare.sh where a
# case has one, and batches the cases into DOSBox sessions (cases with the
# same conf share a session, at most $per_session each), which run in
# parallel, each headless with its own conf, folder and HOME, under timeout.
# In a session each case gets its folder as drive C: (D: holds BIN: KESTRIN.COM
# and the helpers, and is on the PATH), a fresh text screen, a shell of its
# own for run.bat (so its environment stays its own), and afterwards A: and
# B: unmounted and the DOS version 5.0 back.
#
# A session that fails (a case hangs until the timeout, DOSBox dies) does not
# fail run, whose test the case tests require: each case's check then runs
# that case again alone, in a session of its own, and judges it by that run,
# so that every case of a broken session passes or fails for itself. A case
# that run did not batch (a check run on its own) is run alone in the same way.
set -uo pipefail

mode=$1 work=$(realpath -m "$2") bin=$(realpath -m "$3") posix=$(realpath -m "$4")
shift 4
here=$(cd "$(dirname "$0")" && pwd)
per_session=6
dosbox_timeout=30

crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }

run_cases() {
    rm -rf "$work"
    mkdir -p "$work/map"
    declare -A group_of_conf=()
    declare -A count_in=()
    local groups=0 case name conf key g s
    for case in "$@"; do
        case=$(cd "$case" && pwd)
        name=$(basename "$case")
        conf=""
        [ -f "$case/conf" ] && conf=$(cat "$case/conf")
        key=$(printf '%s' "$conf" | md5sum | cut -c1-12)
        g=${group_of_conf[$key]:-}
        if [ -z "$g" ] || [ "${count_in[$g]}" -ge "$per_session" ]; then
            groups=$((groups + 1))
            g=$groups
            group_of_conf[$key]=$g
            count_in[$g]=0
            s="$work/s$g"
            mkdir -p "$s/home"
            {
                printf '[sdl]\noutput=surface\nusescancodes=false\n'
                printf '[dosbox]\nmachine=svga_s3\nmemsize=16\n'
                printf '[cpu]\ncore=auto\ncycles=max\n'
                printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
                printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n'
                [ -n "$conf" ] && printf '%s\n' "$conf"
                printf '[autoexec]\n@echo off\nmount d "%s"\npath D:\\;Z:\\\n' "$s/bin"
            } > "$s/dosbox.conf"
            cp -r "$bin" "$s/bin"
        fi
        s="$work/s$g"
        count_in[$g]=$((count_in[$g] + 1))
        local drive="$s/c${count_in[$g]}"
        mkdir -p "$drive"
        if [ -d "$case/drive" ]; then
            cp -r "$case/drive/." "$drive/"
            # git keeps no empty folder: a .keep file holds one in the case.
            find "$drive" -name .keep -type f -delete
        fi
        { printf '@echo off\r\n'; crlf "$case/run.bat"; } > "$drive/RUN.BAT"
        printf '%s\n%s\n' "$s" "$drive" > "$work/map/$name"
        if [ -f "$case/prepare.sh" ]; then
            if ! (cd "$drive" && DRIVE="$drive" CASE="$case" DOS_BIN="$bin" KESTRIN_POSIX="$posix" \
                    bash "$case/prepare.sh") > "$work/map/$name.prepare" 2>&1; then
                echo "prepare failed" >> "$work/map/$name.prepare"
            fi
        fi
        {
            printf 'mount c "%s"\nc:\nD:\\VMODE T\ncls\ncommand /c RUN.BAT\n' "$drive"
            printf 'echo done> C:\\_DONE.TXT\nz:\nmount -u c\nmount -u a > NUL\nmount -u b > NUL\nver set 5 0\n'
        } >> "$s/dosbox.conf"
    done
    local start=$SECONDS
    for ((g = 1; g <= groups; g++)); do
        s="$work/s$g"
        printf 'exit\n' >> "$s/dosbox.conf"
        (
            cd "$s" && HOME="$s/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
                timeout -k 5 "$dosbox_timeout" dosbox -conf "$s/dosbox.conf" -noconsole \
                > "$s/dosbox.log" 2>&1
            echo $? > "$s/status"
        ) &
    done
    wait
    for ((g = 1; g <= groups; g++)); do
        [ "$(cat "$work/s$g/status")" = 0 ] ||
            echo "session s$g failed: status $(cat "$work/s$g/status"); its cases' checks run them alone"
    done
    echo "$# cases in $groups DOSBox sessions, $((SECONDS - start)) s"
}

# The host file for a DOS path (DOS names are case-insensitive; DOSBox makes
# new host files upper-case).
find_dos_path() {
    local root=$1 rel=$2 dir=$1 part found
    IFS='/' read -ra parts <<< "$rel"
    for part in "${parts[@]}"; do
        found=$(find "$dir" -mindepth 1 -maxdepth 1 -iname "$part" -print -quit 2>/dev/null)
        [ -n "$found" ] || return 1
        dir=$found
    done
    printf '%s\n' "$dir"
}

# Why the batched run of a case cannot judge it (nothing when it can).
batch_broken() {
    local map=$1 session drive
    [ -f "$map" ] || { echo "it was not run in a batch"; return; }
    session=$(sed -n 1p "$map")
    drive=$(sed -n 2p "$map")
    if [ ! -f "$drive/_DONE.TXT" ]; then
        echo "it did not finish in session $(basename "$session") (status $(cat "$session/status" 2>/dev/null))"
    elif [ "$(cat "$session/status" 2>/dev/null)" != 0 ]; then
        echo "its session $(basename "$session") failed (status $(cat "$session/status" 2>/dev/null))"
    fi
}

check_case() {
    local case name fail=0
    case=$(cd "$1" && pwd)
    name=$(basename "$case")
    local map="$work/map/$name" why
    why=$(batch_broken "$map")
    if [ -n "$why" ]; then
        echo "run alone, since $why"
        if [ -f "$map" ]; then tail -5 "$(sed -n 1p "$map")/dosbox.log" 2>/dev/null; fi
        local alone="$work/alone/$name"
        (work=$alone && run_cases "$case")
        map="$alone/map/$name"
    fi
    local session drive
    session=$(sed -n 1p "$map")
    drive=$(sed -n 2p "$map")
    if [ -s "$map.prepare" ]; then cat "$map.prepare"; fi
    if grep -q 'prepare failed' "$map.prepare" 2>/dev/null; then return 1; fi
    if [ ! -f "$drive/_DONE.TXT" ]; then
        echo "FAIL: the case did not finish (session status $(cat "$session/status" 2>/dev/null))"
        tail -5 "$session/dosbox.log"
        return 1
    fi
    if [ -d "$case/expect" ]; then
        while IFS= read -r -d '' want; do
            local rel=${want#"$case/expect/"} got
            if ! got=$(find_dos_path "$drive" "$rel"); then
                echo "FAIL: $rel was not written"
                fail=1
            elif ! cmp -s "$want" "$got"; then
                echo "FAIL: $rel differs (expected, then got):"
                od -c "$want" | head -20
                od -c "$got" | head -20
                fail=1
            fi
        done < <(find "$case/expect" -type f -print0 | sort -z)
    fi
    if [ -f "$case/absent" ]; then
        while IFS= read -r rel; do
            [ -n "$rel" ] || continue
            if find_dos_path "$drive" "$rel" > /dev/null; then
                echo "FAIL: $rel exists"
                fail=1
            fi
        done < "$case/absent"
    fi
    if [ -f "$case/screen.txt" ]; then
        local size width rows dump
        size=$(head -1 "$case/screen.txt")
        width=${size%x*}
        rows=${size#*x}
        if ! dump=$(find_dos_path "$drive" SCREEN.DMP); then
            echo "FAIL: no SCREEN.DMP (run D:\\SCRDUMP SCREEN.DMP in run.bat)"
            fail=1
        elif [ "$(stat -c %s "$dump")" != $((width * rows * 2)) ]; then
            echo "FAIL: SCREEN.DMP holds $(stat -c %s "$dump") bytes, not $width x $rows cells"
            fail=1
        else
            local want_rows got_rows
            want_rows=$(tail -n +2 "$case/screen.txt"; for ((i = $(tail -n +2 "$case/screen.txt" | wc -l); i < rows; i++)); do echo; done)
            got_rows=$(bash "$here/screen_rows.sh" "$dump" "$width")
            if [ "$want_rows" != "$got_rows" ]; then
                echo "FAIL: the screen differs:"
                diff <(printf '%s\n' "$want_rows") <(printf '%s\n' "$got_rows")
                fail=1
            fi
        fi
    fi
    if [ -f "$case/check.sh" ]; then
        # A short, clean 8.3 name: the native program maps each folder of
        # the path by the DOS name rules, and long names that share their
        # first eight characters would name the same folder.
        local scratch
        scratch=$(mktemp -d "$work/kXXXXXX")
        if ! (cd "$scratch" && RESULT="$drive" CASE="$case" DOS_BIN="$bin" KESTRIN_POSIX="$posix" \
                DOS_TESTS="$here" \
                bash "$case/check.sh"); then
            echo "FAIL: check.sh"
            fail=1
        fi
    fi
    [ $fail = 0 ] && echo "PASS $name"
    return $fail
}

case $mode in
    run) run_cases "$@" ;;
    check) check_case "$1" ;;
    *) echo "usage: $0 run|check WORK BIN POSIX CASE..." >&2; exit 2 ;;
esac
