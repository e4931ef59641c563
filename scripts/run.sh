#!/usr/bin/env bash
# Brings the suite up in one command, as a newcomer would try it: installs what is missing,
# builds what it installs (no tests) in build-install/ ($VORN_BUILD names another), installs it into
# a local root ($VORN_ROOT, default run/ in the tree), starts the daemon there on 127.0.0.1, port
# $VORN_PORT (default 4146), and where an X session is reachable (DISPLAY) the tray agent and the
# gestures app as the user who ran this (SUDO_USER under sudo), on a session bus of their own
# when there is none. Ctrl+C, SIGINT, SIGTERM or SIGHUP stops everything it started.
#   run.sh [--demo]   --demo adds a virtual touch screen and moves the pointer in a circle through
#                     it, pressing no button
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=0
for argument in "$@"; do
  case $argument in
    --demo) demo=1 ;;
    -h|--help) sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

# Everything this run starts carries its id in the environment (a bus passes its environment on
# to the services it starts): what outlives its parent, or was never a child of run.sh, is still
# found by it.
export VORN_RUN_ID="$$.$(date +%s%N)"

# True while the process runs (not gone, not a zombie waiting to be reaped).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# The processes other than run.sh itself that carry this run's id, into run_pids. Read with the
# shell's own builtins: a program started for the reading would carry the id too.
find_run_pids() {
  local entry variable
  run_pids=()
  for entry in /proc/[0-9]*; do
    [ "${entry#/proc/}" != "$$" ] || continue
    while IFS= read -r -d '' variable; do
      if [ "$variable" = "VORN_RUN_ID=$VORN_RUN_ID" ]; then
        run_pids+=("${entry#/proc/}")
        break
      fi
    done 2>/dev/null < "$entry/environ" || true
  done
}

any_alive() {
  local pid
  for pid in "$@"; do alive "$pid" && return 0; done
  return 1
}

# SIGTERM to each, SIGKILL to those still there after 5 s.
end_pids() {
  [ $# -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null || true
  for _ in $(seq 1 50); do
    any_alive "$@" || return 0
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null || true
}

# The programs first, then the session bus run.sh started, then whatever else of the run is
# still there: what was started on the bus (the accessibility bus, dconf) and what the programs
# started.
started=()
bus_pid=
run_pids=()
stop_all() {
  trap - INT TERM HUP EXIT
  local pid
  end_pids "${started[@]}"
  if [ -n "$bus_pid" ]; then
    end_pids "$bus_pid"
  fi
  find_run_pids
  end_pids "${run_pids[@]}"
  for pid in "${started[@]}" $bus_pid; do
    wait "$pid" 2>/dev/null || true
  done
  echo "run.sh: stopped"
}
trap 'stop_all; exit 0' INT TERM HUP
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
desktop_user=$(id -un)
if [ -n "${SUDO_USER:-}" ] && [ "$(id -u)" -eq 0 ] && [ "$SUDO_USER" != root ]; then
  desktop_user=$SUDO_USER
fi
as_user() {
  local user=$desktop_user
  if [ "$user" != "$(id -un)" ]; then
    local home
    home=$(getent passwd "$user" | cut -d: -f6)
    exec runuser -u "$user" -- env HOME="$home" VORN_ROOT="$VORN_ROOT" DISPLAY="$DISPLAY" \
      ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} \
      ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"} "$@"
  else
    exec "$@"
  fi
}

# The session's programs need a session bus. sudo drops DBUS_SESSION_BUS_ADDRESS: the desktop's bus
# of that user is then in its runtime folder. Where there is none, each program would start one
# through dbus-launch --autolaunch, and that bus with the accessibility bus and dconf started on
# it would outlive the run; run.sh starts one for them instead and ends it with them.
session_bus() {
  local uid address_file="$logs/dbus-session.address"
  uid=$(id -u "$desktop_user")
  if [ -S "/run/user/$uid/bus" ] && [ ! -L "/run/user/$uid/bus" ] && [ "$(stat -c %u "/run/user/$uid/bus")" = "$uid" ]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$uid/bus"
    echo "session bus: the desktop's ($DBUS_SESSION_BUS_ADDRESS)"
    return 0
  fi
  : > "$address_file"
  as_user dbus-daemon --session --nofork --print-address=3 3> "$address_file" > "$logs/dbus-session.log" 2>&1 &
  bus_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$address_file" ] && break
    alive "$bus_pid" || break
    sleep 0.05
  done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address_file")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] ||
    { echo "run.sh: the session bus did not start:" >&2; cat "$logs/dbus-session.log" >&2; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS
  echo "session bus: run.sh's own, $DBUS_SESSION_BUS_ADDRESS; its log $logs/dbus-session.log"
}

if [ -n "${DISPLAY:-}" ]; then
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || session_bus
  as_user "$support/VORN Daemon.app/Contents/MacOS/VORN Daemon" > "$logs/vorn-daemon.log" 2>&1 &
  started+=($!)
  echo "VORN Daemon: the tray agent on $DISPLAY; its log $logs/vorn-daemon.log"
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
  # The touch path is drawn in raw units of 0..1023, so that range spans the screen. Click mode 3
  # ("no click") passes the contact on as not touching: the agent's mouse emulation moves the
  # pointer and presses no button, so nothing of the desktop it crosses is selected or dragged. The gestures
  # app starts after it: it takes the touches over from the mouse emulation and acts only on
  # those that press.
  for setting in "calx1 1023" "caly1 1023" "click_mode 3"; do
    # shellcheck disable=SC2086 # a name and a value
    "$vornutils" connected set $setting >> "$logs/demo.log" 2>&1 ||
      { echo "run.sh: could not set up the virtual touch screen ($setting):" >&2; cat "$logs/demo.log" >&2; exit 1; }
  done
  # The agent is given 2 s to connect; the circle is 360 steps of 20 ms, about 7.5 s as played.
  echo "demo: in 2 s the pointer goes once round a circle of the virtual touch screen (about 7.5 s)," \
    "pressing no button (where the agent runs)"
  began=$(date +%s%N)
  "$vornutils" connected selftest 2 circle >> "$logs/demo.log" 2>&1 ||
    { echo "run.sh: the touch path did not play:" >&2; cat "$logs/demo.log" >&2; exit 1; }
  took=$((($(date +%s%N) - began) / 100000000))
  echo "demo: the touch path has played ($((took / 10)).$((took % 10)) s in all)"
  printf 'demo: vornutils is %q, run with VORN_ROOT=%q; while the gestures app is not running\n' \
    "$vornutils" "$VORN_ROOT"
  printf '      (it acts only on touches that press), this plays the circle again:\n'
  printf '      VORN_ROOT=%q %q connected selftest 0 circle\n' "$VORN_ROOT" "$vornutils"
fi

if [ -n "${DISPLAY:-}" ]; then
  as_user "$VORN_ROOT/Applications/Utilities/VORN Gestures.app/Contents/MacOS/VORN Gestures" \
    > "$logs/vorn-gestures.log" 2>&1 &
  started+=($!)
  echo "VORN Gestures: the gestures app on $DISPLAY; its log $logs/vorn-gestures.log"
fi

echo "Ctrl+C stops all of it"
wait "${started[0]}" || true
echo "run.sh: the daemon ended; its output: $logs/vorn.out"
