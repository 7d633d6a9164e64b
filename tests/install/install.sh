#!/usr/bin/env bash
# Building, installing and packaging as a new user and a packager do, in a
# scratch copy of the tree (no build folders, as a fresh clone):
#   1. the README's run command on a machine without GoogleTest, and
#      `cmake --install` right after it;
#   2. a Release build with GCC, warnings as errors: `cmake --install`, the
#      dos component alone, and kestrin_1.01_amd64.deb, which lintian passes
#      with no error and no warning and whose program runs;
#   3. a Release build with clang, warnings as errors.
#   install.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
work=$(mktemp -d -t kiXXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
jobs=${KESTRIN_JOBS:-$(nproc)}
started=$SECONDS

# The tree as a fresh clone would have it, with the working changes: what git
# tracks or would track (no build folders, no config.qdr or DOOR.SYS of a
# run in the tree); without git, everything but those.
mkdir "$work/tree"
if git -C "$src" rev-parse --show-toplevel > /dev/null 2>&1; then
  (cd "$src" && git ls-files -z -co --exclude-standard | tar --null -T - --ignore-failed-read -cf - 2>/dev/null)
else
  tar -C "$src" --exclude='./build*' --exclude=./.git --exclude=./config.qdr --exclude=./CONFIG.QDR \
    --exclude=./DOOR.SYS -cf - .
fi | tar -C "$work/tree" -xf -
[ -f "$work/tree/CMakeLists.txt" ] || fail "no copy of the tree"

# Runs of kestrin are given no terminal (setsid), so that they draw on none.
# A run of an installed or built kestrin in a new game folder: 179 bytes +
# 2 x "Ace" + the 32 zero bytes that a new, empty config.qdr gives.
runs_the_job() {
  local game
  game=$(mktemp -d -p "$work" game.XXXX)
  mkdir "$game/bbs"
  (cd "$game" && printf 'Ace\n' | setsid -w "$1" bbs/ > out) || fail "$1: status $?"
  [ "$(stat -c %s "$game/bbs/DOOR.SYS")" = 217 ] || fail "$1 wrote $(ls -l "$game/bbs")"
}

# The manual page: man has nothing to say about it, on a terminal of the
# usual width or of 40 columns, and it has the sections a user looks for.
manual_is_sound() {
  local warnings width
  for width in 80 40; do
    warnings=$(MANWIDTH=$width man --warnings -l "$1" 2>&1 >/dev/null) || fail "man -l $1"
    [ -z "$warnings" ] || fail "man --warnings on $1 at $width columns: $warnings"
  done
  local page
  page=$(MANWIDTH=80 man -l "$1" 2>/dev/null)
  for section in SYNOPSIS OPTIONS 'EXIT STATUS' ENVIRONMENT FILES LIMITS DOSBOX 'SEE ALSO'; do
    grep -q "^$section" <<< "$page" || fail "$1 has no $section"
  done
}

# 1. The README's run command, word for word, on a machine without
#    GoogleTest, with a name on standard input; then installing.
(
  cd "$work/tree"
  command=$(grep -m1 -E '^    cmake --preset default' README.md | sed 's/^    //')
  [ -n "$command" ] || fail "no run command in README.md"
  command=${command/cmake --preset default/cmake --preset default -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON}
  command=${command/ >\/dev\/null/ > configure.out}
  printf 'Ace\n' | setsid -w bash -c "$command" > run.out || fail "the README's run command: status $?"
  grep -q '^-- Tests skipped: GoogleTest not found' configure.out || fail "no word of the skipped tests"
  [ "$(stat -c %s DOOR.SYS)" = 217 ] || fail "the run wrote $(ls -l DOOR.SYS 2>&1)"
  [ ! -e build/dos/KESTRIN.COM ] || fail "the run command built KESTRIN.COM"
  cmake --install build --prefix "$work/readme" > /dev/null || fail "cmake --install after the run command"
)
for f in bin/kestrin share/man/man1/kestrin.1.gz share/doc/kestrin/copyright share/doc/kestrin/changelog.gz; do
  [ -f "$work/readme/$f" ] || fail "cmake --install after the run command gave no $f"
done
[ ! -e "$work/readme/share/kestrin" ] || fail "installed a KESTRIN.COM that was not built"
cmp "$src/LICENSE" "$work/readme/share/doc/kestrin/copyright" || fail "copyright is not the licence"
manual_is_sound "$src/doc/kestrin.1"
manual_is_sound "$work/readme/share/man/man1/kestrin.1.gz"
runs_the_job "$work/readme/bin/kestrin"
echo "install: README run command without GoogleTest, then cmake --install: ok ($((SECONDS - started)) s)"

# 2. A packager's Release build.
started=$SECONDS
cmake -S "$work/tree" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_WERROR=ON \
  -DKESTRIN_TESTS=OFF > /dev/null || fail "Release configure"
cmake --build "$work/release" -j"$jobs" > "$work/release.log" 2>&1 || { cat "$work/release.log"; fail "Release build"; }
! grep -q 'warning:' "$work/release.log" || fail "Release build warns: $(grep 'warning:' "$work/release.log")"
cmake --install "$work/release" --prefix "$work/prefix" > /dev/null
"$work/prefix/bin/kestrin" --version | grep -qx 'kestrin 1.01' || fail "--version"
runs_the_job "$work/prefix/bin/kestrin"
if [ -f "$work/release/dos/KESTRIN.COM" ]; then
  cmp "$work/release/dos/KESTRIN.COM" "$work/prefix/share/kestrin/KESTRIN.COM" || fail "KESTRIN.COM not installed"
  cmake --install "$work/release" --prefix "$work/dosonly" --component dos > /dev/null
  [ -f "$work/dosonly/share/kestrin/KESTRIN.COM" ] || fail "the dos component lacks KESTRIN.COM"
  [ ! -e "$work/dosonly/bin/kestrin" ] || fail "the dos component holds the native program"
fi

(cd "$work/release" && cpack > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/release/kestrin_1.01_amd64.deb
[ -f "$deb" ] || fail "no kestrin_1.01_amd64.deb: $(ls "$work/release"/*.deb 2>&1)"
for field in Package=kestrin Version=1.01 Architecture=amd64 Section=utils; do
  [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] || fail "package field ${field%%=*}: $(dpkg-deb -f "$deb" "${field%%=*}")"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $lintian_out"
lintian_out=$(grep -v '^running with root privileges' <<< "$lintian_out" || true)
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/kestrin" --help | grep -q '^Usage: kestrin' || fail "packaged --help"
runs_the_job "$work/root/usr/bin/kestrin"
manual_is_sound "$work/root/usr/share/man/man1/kestrin.1.gz"
echo "install: Release build, cmake --install and $(basename "$deb") ($(stat -c %s "$deb") bytes, lintian: ${lintian_out:-nothing to say}): ok ($((SECONDS - started)) s)"

# 3. The shipped code with clang.
started=$SECONDS
cmake -S "$work/tree" -B "$work/clang" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DKESTRIN_WERROR=ON -DKESTRIN_TESTS=OFF -DKESTRIN_DOS_BUILD=OFF > /dev/null || fail "clang configure"
cmake --build "$work/clang" -j"$jobs" > "$work/clang.log" 2>&1 || { cat "$work/clang.log"; fail "clang Release build"; }
! grep -q 'warning:' "$work/clang.log" || fail "clang Release build warns: $(grep 'warning:' "$work/clang.log")"
runs_the_job "$work/clang/kestrin"
echo "install: clang Release build: ok ($((SECONDS - started)) s)"
