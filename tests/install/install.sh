#!/usr/bin/env bash
# Installing: `cmake --install` into a scratch prefix, and the .deb that
# CPack builds unpacked into a scratch root; the installed kestrin runs.
#   install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d -t kiXXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/kestrin share/man/man1/kestrin.1; do
  [ -f "$work/prefix/$f" ] || fail "cmake --install gave no $f"
done
if [ -f "$build/dos/KESTRIN.COM" ]; then
  cmp "$build/dos/KESTRIN.COM" "$work/prefix/share/kestrin/KESTRIN.COM" || fail "KESTRIN.COM not installed"
fi
"$work/prefix/bin/kestrin" --version | grep -qx 'kestrin 1.01' || fail "--version"
man -l "$work/prefix/share/man/man1/kestrin.1" 2>/dev/null | grep -q 'EXIT STATUS' || fail "manual page"

# The installed program does the job.
mkdir -p "$work/game/bbs" && cd "$work/game"
printf 'Ace\n' | "$work/prefix/bin/kestrin" bbs/ > out
# 179 bytes + 2 x "Ace" + the 32 zero bytes that a new, empty config.qdr gives.
[ "$(stat -c %s bbs/DOOR.SYS)" = 217 ] || fail "installed kestrin wrote $(stat -c %s bbs/DOOR.SYS 2>&1)"

# Only the dos component.
cmake --install "$build" --prefix "$work/dosonly" --component dos >/dev/null
[ ! -e "$work/dosonly/bin/kestrin" ] || fail "the dos component holds the native program"

# The package.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/kestrin-*.deb)
dpkg-deb -f "$deb" Package | grep -qx kestrin || fail "package name"
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/kestrin" --help | grep -q '^Usage: kestrin' || fail "packaged --help"
[ -f "$work/root/usr/share/man/man1/kestrin.1" ] || fail "packaged manual page"
echo "install: ok ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
