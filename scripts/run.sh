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
# An explicit port replaces the one of an earlier run, for the daemon and the root's clients.
bash "$root/scripts/lay-ini.sh" "$ini" ${VORN_PORT:+"$VORN_PORT"}
# The daemon's port: its own key, else the clients' key, else the default.
port=$(awk '/^\[/ { s = $0 }
  s == "[vorn]" && sub(/^listeningport=/, "") { own = $0 }
  s == "[server]" && sub(/^port=/, "") { client = $0 }
  END { print (own != "" ? own : (client != "" ? client : 4146)) }' "$ini")

echo "vorn: root $VORN_ROOT, data in $store, 127.0.0.1:$port; Ctrl+C stops it"
exec "$build/vorn/vorn" -e
