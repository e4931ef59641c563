#!/usr/bin/env bash
# The agent's popup, notification area and press-and-hold ring as an X server shows them: a
# private Xvfb on a display it picks itself, and the grabbing program (consolescreens, which runs
# a daemon of its own) under xcb on it. The PNGs go to the build folder's screenshots/.
#   screenshots.sh <consolescreens program>
set -euo pipefail

program=$1
work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the number of the display it took to the descriptor; nothing listens on TCP.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 150); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb ended: $(cat "$work/xvfb.log")"; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb named no display"; exit 1; }

export DISPLAY=":$(tr -d '\n' < "$work/display")"
export QT_QPA_PLATFORM=xcb
"$program"
for name in notifydialog notificationarea interactivetouchring; do
  test -s "$VORN_BUILD_DIR/screenshots/xcb-$name.png" || { echo "missing xcb-$name.png"; exit 1; }
done
