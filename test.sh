#!/usr/bin/env bash
# Builds every target (the native program, the simulated PC, KESTRIN.COM) and
# runs every test: host tests under AddressSanitizer and UBSan, end-to-end
# runs of the native program, DOSBox runs of KESTRIN.COM, and the install
# test (fresh builds in a scratch copy, cmake --install, the .deb, lintian).
# Warnings are errors here (the presets set KESTRIN_WERROR).
set -euo pipefail
cd "$(dirname "$0")"

# The tests make their own terminals, sessions and process groups; none may
# use the caller's terminal (typed at a shell, or left in the background
# with nohup, a run would stop on it or change its modes). So with a
# controlling terminal the run goes on in a session of its own, with no
# standard input, as in CI; an interrupt or hangup here ends that session.
if [ -z "${KESTRIN_TESTS_DETACHED:-}" ] && { : < /dev/tty; } 2>/dev/null; then
  KESTRIN_TESTS_DETACHED=1 setsid "./$(basename "$0")" "$@" < /dev/null &
  inner=$!
  trap 'kill -TERM -- "-$inner" 2>/dev/null' INT TERM HUP
  status=0
  wait "$inner" || status=$?
  while kill -0 "$inner" 2>/dev/null; do wait "$inner" || status=$?; done
  exit "$status"
fi

# The install test needs man-db, file and dpkg-dev (CPack's dependency list),
# lintian, and git (its copy of the tree is a clone with one commit).
packages=(cmake g++ g++-multilib libgtest-dev dosbox mtools dosfstools tmux python3 clang libclang-rt-14-dev
  man-db file dpkg-dev lintian clang-format strace git)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
fi

# KESTRIN_JOBS caps the parallel jobs of every build (default: all cores).
export KESTRIN_JOBS=${KESTRIN_JOBS:-$(nproc)}
jobs=$KESTRIN_JOBS
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
# A short run of each fuzz target (clang, ASan + UBSan); fuzz/run.sh 600 is a long one.
./fuzz/run.sh 5
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"
