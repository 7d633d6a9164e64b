#!/usr/bin/env bash
# For a case's check.sh: the native program's run that matches the DOS run
# `KESTRIN C:\BBS\ < IN.TXT > OUT.TXT` of the case. Copies the case's drive/
# into the current directory, runs $KESTRIN_POSIX with the prefix ./BBS/ as
# an absolute path and IN.TXT as standard input, and leaves its standard
# output in POSIX.OUT (and its drop file in BBS/).
set -euo pipefail
case_dir=$1
cp -r "$case_dir/drive/." .
mkdir -p BBS
"$KESTRIN_POSIX" "$PWD/BBS/" < IN.TXT > POSIX.OUT
