#!/usr/bin/env bash
# Builds the suite and runs every benchmark program of the build's bench folder, one after
# another. Each prints its figures and their ratio to a baseline measured in the same run, and
# exits non-zero when a ratio is over its limit; the script then exits non-zero too. Those that
# need a daemon or an X server start their own (bench_touchtopointer: the daemon and a private
# Xvfb, from scripts/install-deps.sh).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VORN_BUILD:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=ON || exit 1
cmake --build "$build" -j "$(nproc)" || exit 1

status=0
found=0
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" || status=1
done
[ "$found" = 1 ] || { echo "no benchmark programs in $build/bench" >&2; exit 1; }
exit $status
