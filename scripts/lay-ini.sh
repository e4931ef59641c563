#!/usr/bin/env bash
# Writes the port of a local root into its vorn.ini, as scripts/run.sh lays a root: a new file
# gets "[vorn] listeningport", the daemon's key (the clients of the root read it too when the
# file has no "[server] port" of their own); with a port given, an existing file gets it in
# "[vorn] listeningport" and, where the file has one, in "[server] port", so that the daemon and
# the clients of the root meet on it. The rest of the file stays.
#   lay-ini.sh <ini file> [port]      (no port: a new file gets 4146, an existing one is kept)
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] && [ -n "$1" ] || { echo "usage: $0 <ini file> [port]" >&2; exit 2; }
ini=$1
port=${2:-}
if [ -n "$port" ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
  echo "$0: the port must be a number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi

# The file with key=value in [section]: replaced where the section has the key, else added at
# the section's end, else added with a new section at the file's end.
set_key() {
  local section=$1 key=$2 value=$3
  awk -v header="[$section]" -v key="$key" -v value="$value" '
    /^\[/ { if (inside && !done) { print key "=" value; done = 1 } inside = ($0 == header) }
    inside && index($0, key "=") == 1 { if (!done) print key "=" value; done = 1; next }
    { print }
    END { if (!done) { if (!inside) print header; print key "=" value } }' "$ini" > "$ini.new"
  mv "$ini.new" "$ini"
}

# Whether [section] holds the key.
has_key() {
  local section=$1 key=$2
  awk -v header="[$section]" -v key="$key" '
    /^\[/ { inside = ($0 == header) }
    inside && index($0, key "=") == 1 { found = 1 }
    END { exit found ? 0 : 1 }' "$ini"
}

mkdir -p "$(dirname "$ini")"
if [ ! -f "$ini" ]; then
  printf '[vorn]\nlisteningport=%s\n' "${port:-4146}" > "$ini"
elif [ -n "$port" ]; then
  set_key vorn listeningport "$port"
  if has_key server port; then
    set_key server port "$port"
  fi
fi
