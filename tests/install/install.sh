#!/usr/bin/env bash
# Building, installing and packaging as a new user and a packager do, in a
# scratch copy of the tree (no build folders, as a fresh clone):
#   1. the README's run command on a machine without GoogleTest, and
#      `cmake --install` right after it;
#   2. a Release build with GCC, warnings as errors: `cmake --install`, the
#      dos component alone, and the packages kestrin_1.01_amd64.deb and
#      kestrin-dos_1.01_all.deb, which lintian --pedantic passes with nothing
#      to say, and whose programs are the ones built; a second such build in
#      another folder gives the same packages and the same DOS archive, byte
#      for byte, dated by the last commit;
#   3. a Release build with clang of every target, the tests included,
#      warnings as errors, where the DOS toolchain cannot build: every test
#      passes, installing says what it left out, and the packages are kestrin
#      alone.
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
# A clone has its history: one commit, at a time of its own, which the
# packages take as their date.
commit_time=1767225600  # 2026-01-01 00:00:00 UTC
(cd "$work/tree" && git init -q && git add -A &&
  GIT_AUTHOR_DATE=@$commit_time GIT_COMMITTER_DATE=@$commit_time \
    git -c user.name=kestrin -c user.email=kestrin@example.org commit -q -m tree) || fail "git in the copy"

# Runs of kestrin are given no terminal (setsid), so that they draw on none.
# A run of an installed or built kestrin in a new game folder: the drop file
# of "Ace" and the sysop's name that a new, empty config.qdr gives.
runs_the_job() {
  local game
  game=$(mktemp -d -p "$work" game.XXXX)
  mkdir "$game/bbs"
  (cd "$game" && printf 'Ace\n' | setsid -w "$1" bbs/ > out) || fail "$1: status $?"
  python3 "$src/tests/support/door_sys.py" check "$game/bbs/DOOR.SYS" --new-config Ace || fail "$1 wrote $(ls -l "$game/bbs")"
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
  python3 "$src/tests/support/door_sys.py" check DOOR.SYS --new-config Ace || fail "the run wrote $(ls -l DOOR.SYS 2>&1)"
  [ ! -e build/dos/KESTRIN.COM ] || fail "the run command built KESTRIN.COM"
  cmake --install build --prefix "$work/readme" > install.out || fail "cmake --install after the run command"
  grep -q '^-- Not installed: KESTRIN.COM, which this build did not make' install.out \
    || fail "cmake --install did not say it left KESTRIN.COM out: $(cat install.out)"
)
for f in bin/kestrin share/man/man1/kestrin.1.gz share/doc/kestrin/copyright share/doc/kestrin/changelog.gz \
  share/doc/kestrin/README.md.gz; do
  [ -f "$work/readme/$f" ] || fail "cmake --install after the run command gave no $f"
done
[ ! -e "$work/readme/share/kestrin" ] || fail "installed a KESTRIN.COM that was not built"
# The copyright file in Debian's machine-readable format, with the licence's
# whole text.
copyright_is_sound() {
  local c=$1 field
  for field in '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    '^Upstream-Name: kestrin$' '^Files: \*$' '^Copyright: 2026 The KESTRIN developers$' '^License: MIT$'; do
    grep -q "$field" "$c" || fail "$c: no $field"
  done
  diff <(sed -n '/^Permission/,$p' "$src/LICENSE" | sed 's/^$/./') \
    <(sed -n '/^ Permission/,$p' "$c" | sed 's/^ //') > /dev/null || fail "$c lacks the licence's text"
}
copyright_is_sound "$work/readme/share/doc/kestrin/copyright"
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
"$work/prefix/bin/kestrin" --version | head -1 | grep -qx 'kestrin 1.01' || fail "--version"
! readelf -d "$work/prefix/bin/kestrin" | grep -q 'NEEDED.*libstdc++' || fail "libstdc++ not linked in by default"
runs_the_job "$work/prefix/bin/kestrin"
if [ -f "$work/release/dos/KESTRIN.COM" ]; then
  cmp "$work/release/dos/KESTRIN.COM" "$work/prefix/share/kestrin/KESTRIN.COM" || fail "KESTRIN.COM not installed"
  cmake --install "$work/release" --prefix "$work/dosonly" --component dos > /dev/null
  [ -f "$work/dosonly/share/kestrin/KESTRIN.COM" ] || fail "the dos component lacks KESTRIN.COM"
  [ ! -e "$work/dosonly/bin/kestrin" ] || fail "the dos component holds the native program"
fi

(cd "$work/release" && env -u SOURCE_DATE_EPOCH cpack > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/release/kestrin_1.01_amd64.deb
dosdeb=$work/release/kestrin-dos_1.01_all.deb
[ -f "$deb" ] && [ -f "$dosdeb" ] || fail "not the two packages: $(ls "$work/release"/*.deb 2>&1)"
package_fields() {
  local field pkg=$1
  shift
  for field in "$@"; do
    [ "$(dpkg-deb -f "$pkg" "${field%%=*}")" = "${field#*=}" ] \
      || fail "$(basename "$pkg") field ${field%%=*}: $(dpkg-deb -f "$pkg" "${field%%=*}")"
  done
  [ "$(dpkg-deb -f "$pkg" Description | wc -l)" -gt 3 ] || fail "$(basename "$pkg"): no extended description"
}
package_fields "$deb" Package=kestrin Version=1.01 Architecture=amd64 Section=utils Suggests=kestrin-dos
package_fields "$dosdeb" Package=kestrin-dos Version=1.01 Architecture=all Section=utils
# lintian, pedantic tags included, has nothing to say on either.
lintian_clean() {
  local out
  out=$(lintian --pedantic --fail-on error,warning,pedantic "$@" 2>&1) || fail "lintian: $out"
  out=$(grep -v '^running with root privileges' <<< "$out" || true)
  [ -z "$out" ] || fail "lintian --pedantic: $out"
}
lintian_clean "$deb" "$dosdeb"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$dosdeb" "$work/dosroot"
"$work/root/usr/bin/kestrin" --help | grep -q '^Usage: kestrin' || fail "packaged --help"
runs_the_job "$work/root/usr/bin/kestrin"
manual_is_sound "$work/root/usr/share/man/man1/kestrin.1.gz"
copyright_is_sound "$work/root/usr/share/doc/kestrin/copyright"
[ -f "$work/root/usr/share/doc/kestrin/README.md.gz" ] || fail "the package has no README"
[ ! -e "$work/root/usr/share/kestrin" ] || fail "kestrin holds KESTRIN.COM too"
# What the manual page lists is in kestrin-dos, with its guide.
cmp "$work/release/dos/KESTRIN.COM" "$work/dosroot/usr/share/kestrin/KESTRIN.COM" || fail "kestrin-dos lacks KESTRIN.COM"
[ -f "$work/dosroot/usr/share/doc/kestrin-dos/KESTRIN.TXT" ] || fail "kestrin-dos lacks KESTRIN.TXT"
copyright_is_sound "$work/dosroot/usr/share/doc/kestrin-dos/copyright"
[ ! -e "$work/dosroot/usr/bin" ] || fail "kestrin-dos holds the native program"
# Same sources, same bytes: a second build, elsewhere and later, gives the
# same archives; everything in the packages bears the last commit's date,
# whatever the build's time (SOURCE_DATE_EPOCH not set).
[ "$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time | awk '{ print $4 }' | sort -u)" = 2026-01-01 ] \
  || fail "$(basename "$deb") is not dated by the last commit: $(dpkg-deb --fsys-tarfile "$deb" | tar -tv | head -3)"
cmake -S "$work/tree" -B "$work/release2" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_WERROR=ON \
  -DKESTRIN_TESTS=OFF > /dev/null || fail "second Release configure"
cmake --build "$work/release2" -j"$jobs" > "$work/release2.log" 2>&1 || { cat "$work/release2.log"; fail "second Release build"; }
(cd "$work/release2" && env -u SOURCE_DATE_EPOCH cpack > "$work/cpack2.log" 2>&1) || { cat "$work/cpack2.log"; fail "second cpack"; }
for archive in kestrin_1.01_amd64.deb kestrin-dos_1.01_all.deb kestrin-dos-1.01.zip; do
  cmp "$work/release/$archive" "$work/release2/$archive" || fail "two builds of $archive differ"
done
echo "install: Release build, cmake --install, $(basename "$deb") ($(stat -c %s "$deb") bytes) and $(basename "$dosdeb") ($(stat -c %s "$dosdeb") bytes), lintian --pedantic: nothing to say, the same bytes from a second build: ok ($((SECONDS - started)) s)"

# 3. Every target with clang, the tests included, where the DOS toolchain
#    cannot build (g++ -m16 stands for one that fails), with the C++
#    runtime shared as a distribution links it.
started=$SECONDS
cmake -S "$work/tree" -B "$work/clang" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DKESTRIN_WERROR=ON -DKESTRIN_REQUIRE_TESTS=ON -DKESTRIN_DOS_CXX=false -DKESTRIN_STATIC_LIBSTDCXX=OFF \
  > "$work/clang.configure" || fail "clang configure"
grep -q '^-- DOS build skipped' "$work/clang.configure" || fail "clang configure: no word of the DOS build"
cmake --build "$work/clang" -j"$jobs" > "$work/clang.log" 2>&1 || { cat "$work/clang.log"; fail "clang Release build"; }
! grep -q 'warning:' "$work/clang.log" || fail "clang Release build warns: $(grep 'warning:' "$work/clang.log")"
[ -x "$work/clang/tests/kestrin_tests" ] || fail "clang built no tests"
# Each compiler orders what the language leaves open in its own way (the
# evaluation of arguments among them): the tests must pass under both. All
# of them but this one, which is running.
(cd "$work/clang" && ctest -j"$jobs" -E '^install\.' --output-on-failure > "$work/clang.ctest" 2>&1) \
  || { tail -n 60 "$work/clang.ctest" >&2; fail "clang-built tests"; }
echo "install: the clang-built tests: $(grep -E 'tests passed' "$work/clang.ctest") ($((SECONDS - started)) s)"
runs_the_job "$work/clang/kestrin"
readelf -d "$work/clang/kestrin" | grep -q 'NEEDED.*libstdc++' || fail "KESTRIN_STATIC_LIBSTDCXX=OFF still links libstdc++ in"
cmake --install "$work/clang" --prefix "$work/clangprefix" > "$work/clang.install" || fail "clang cmake --install"
grep -q '^-- Not installed: KESTRIN.COM, which needs the DOS toolchain' "$work/clang.install" \
  || fail "cmake --install did not say it left KESTRIN.COM out: $(cat "$work/clang.install")"
[ ! -e "$work/clangprefix/share/kestrin" ] || fail "installed a KESTRIN.COM that was not built"
(cd "$work/clang" && cpack > "$work/clang.cpack" 2>&1) || { cat "$work/clang.cpack"; fail "clang cpack"; }
[ "$(cd "$work/clang" && ls ./*.deb)" = ./kestrin_1.01_amd64.deb ] || fail "without KESTRIN.COM: $(ls "$work/clang"/*.deb)"
dpkg-deb -f "$work/clang/kestrin_1.01_amd64.deb" Depends | grep -q 'libstdc++6' || fail "no libstdc++6 dependency"
lintian_clean "$work/clang/kestrin_1.01_amd64.deb"
echo "install: clang Release build with the tests, no DOS toolchain, cmake --install and kestrin_1.01_amd64.deb alone: ok ($((SECONDS - started)) s)"
