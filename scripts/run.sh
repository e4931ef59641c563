#!/usr/bin/env bash
# Brings the suite up in one command, as a newcomer would try it: installs what is missing,
# builds what it installs (no tests) in build-install/ ($VORN_BUILD names another), installs it into
# a local root ($VORN_ROOT, default run/ in the tree), starts the daemon there on 127.0.0.1, port
# $VORN_PORT (default 4146), and where an X session is reachable (DISPLAY) the tray agent and the
# gestures app as the user who ran this (SUDO_USER under sudo). Ctrl+C stops everything it started.
#   run.sh [--demo]   --demo adds a virtual touch screen and plays a short touch path through it
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=0
for argument in "$@"; do
  case $argument in
    --demo) demo=1 ;;
    -h|--help) sed -n '2,8p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option \"$argument\" (only --demo)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/install-deps.sh"
# A build folder of its own, so that scripts/test.sh's full build/ is never reconfigured. A folder
# configured here first leaves the tests and benchmarks out; one configured already ($VORN_BUILD
# naming test.sh's build) keeps its choice.
build=${VORN_BUILD:-$root/build-install}
only_installed=()
[ -f "$build/CMakeCache.txt" ] || only_installed=(-DVORN_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${only_installed[@]}"
cmake --build "$build" -j "$(nproc)"

export VORN_ROOT=${VORN_ROOT:-$root/run}
mkdir -p "$VORN_ROOT"
VORN_ROOT=$(cd "$VORN_ROOT" && pwd)
cmake --install "$build" --prefix "$VORN_ROOT" > "$VORN_ROOT/install.log" ||
  { cat "$VORN_ROOT/install.log" >&2; exit 1; }

store="$VORN_ROOT/Library/Preferences/vorn"
ini="$store/vorn.ini"
# An explicit port replaces the one of an earlier run, for the daemon and the root's clients.
bash "$root/scripts/lay-ini.sh" "$ini" ${VORN_PORT:+"$VORN_PORT"}
# The daemon's port: its own key, else the clients' key, else the default.
port=$(awk '/^\[/ { s = $0 }
  s == "[vorn]" && sub(/^listeningport=/, "") { own = $0 }
  s == "[server]" && sub(/^port=/, "") { client = $0 }
  END { print (own != "" ? own : (client != "" ? client : 4146)) }' "$ini")

support="$VORN_ROOT/Library/Application Support/VORN"
vornutils="$VORN_ROOT/usr/local/bin/vornutils"
logs="$VORN_ROOT/logs"
mkdir -p "$logs"

started=()
stop_all() {
  trap - INT TERM EXIT
  local pid
  for pid in "${started[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  echo "run.sh: stopped"
}
trap 'stop_all; exit 0' INT TERM
trap stop_all EXIT

"$support/vorn" -e > "$logs/vorn.out" 2>&1 &
started+=($!)
echo "vorn: the daemon, root $VORN_ROOT, 127.0.0.1:$port; its log $store/vorn.log (output: $logs/vorn.out)"
# It takes requests once its database is made.
for _ in $(seq 1 300); do
  "$vornutils" version > /dev/null 2>&1 && break
  kill -0 "${started[0]}" 2>/dev/null || { echo "run.sh: the daemon ended:" >&2; cat "$logs/vorn.out" >&2; exit 1; }
  sleep 0.1
done

# The session's programs run as the user of the desktop, never as root on the user's behalf. Run
# in the background, it becomes the program itself (exec), so that its pid is the program's.
as_user() {
  local user=${SUDO_USER:-}
  if [ -n "$user" ] && [ "$(id -u)" -eq 0 ] && [ "$user" != root ]; then
    local home
    home=$(getent passwd "$user" | cut -d: -f6)
    exec runuser -u "$user" -- env HOME="$home" VORN_ROOT="$VORN_ROOT" DISPLAY="$DISPLAY" \
      ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} "$@"
  else
    exec "$@"
  fi
}

if [ -n "${DISPLAY:-}" ]; then
  as_user "$support/VORN Daemon.app/Contents/MacOS/VORN Daemon" > "$logs/vorn-daemon.log" 2>&1 &
  started+=($!)
  echo "VORN Daemon: the tray agent on $DISPLAY; its log $logs/vorn-daemon.log"
  as_user "$VORN_ROOT/Applications/Utilities/VORN Gestures.app/Contents/MacOS/VORN Gestures" \
    > "$logs/vorn-gestures.log" 2>&1 &
  started+=($!)
  echo "VORN Gestures: the gestures app on $DISPLAY; its log $logs/vorn-gestures.log"
else
  echo "run.sh: no DISPLAY, so the daemon runs alone (no tray agent, no gestures app)"
fi

if [ "$demo" = 1 ]; then
  db="$store/db/vorn.db"
  virtual=$(sqlite3 "$db" "select count(*) from vorn_connection where connection_key like 'virtual.%'" 2>/dev/null || echo 0)
  if [ "${virtual:-0}" = 0 ]; then
    # Controller type 2 is the virtual touch screen of the catalogue.
    "$vornutils" adddevice 2 "Demo touch screen" > "$logs/demo.log" 2>&1 ||
      { echo "run.sh: could not add the virtual touch screen:" >&2; cat "$logs/demo.log" >&2; exit 1; }
  fi
  # The touch path is drawn in raw units of 0..1023, so that range spans the screen.
  for key in calx1 caly1; do
    "$vornutils" connected set "$key" 1023 >> "$logs/demo.log" 2>&1 ||
      { echo "run.sh: could not calibrate the virtual touch screen:" >&2; cat "$logs/demo.log" >&2; exit 1; }
  done
  echo "demo: a circle drawn on the virtual touch screen in 2 s (the pointer follows it where the agent runs)"
  "$vornutils" connected selftest 2 circle >> "$logs/demo.log" 2>&1 ||
    { echo "run.sh: the touch path did not play:" >&2; cat "$logs/demo.log" >&2; exit 1; }
  echo "demo: the touch path has played; vornutils connected selftest 0 circle plays it again"
fi

echo "Ctrl+C stops all of it"
wait "${started[0]}" || true
echo "run.sh: the daemon ended; its output: $logs/vorn.out"
