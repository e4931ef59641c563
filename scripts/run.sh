#!/usr/bin/env bash
# Builds the daemon and runs it in the foreground under a local root, as a user would try it:
# the bootstrap folder is laid under $VORN_ROOT (default: run/ in the tree), the database, ini
# file and log live in $VORN_ROOT/Library/Preferences/vorn/ (the database is made at the first
# start), and the daemon listens on 127.0.0.1, port $VORN_PORT (default 4146). Ctrl+C stops it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=${VORN_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target vorn vornprobeclient

export VORN_ROOT=${VORN_ROOT:-$root/run}
bash "$root/vorn/bootstrap/lay-bootstrap.sh" "$VORN_ROOT"

store="$VORN_ROOT/Library/Preferences/vorn"
ini="$store/vorn.ini"
port=${VORN_PORT:-4146}
mkdir -p "$store"
if [ ! -f "$ini" ]; then
  printf '[vorn]\nlisteningport=%s\n' "$port" > "$ini"
elif [ -n "${VORN_PORT:-}" ]; then
  # An explicit port replaces the one of an earlier run; the rest of the file stays.
  if grep -q '^listeningport=' "$ini"; then
    sed -i "s/^listeningport=.*/listeningport=$port/" "$ini"
  else
    printf '[vorn]\nlisteningport=%s\n' "$port" >> "$ini"
  fi
fi

echo "vorn: root $VORN_ROOT, data in $store, 127.0.0.1:$(sed -n 's/^listeningport=//p' "$ini" | head -1); Ctrl+C stops it"
exec "$build/vorn/vorn" -e
