#!/usr/bin/env bash
# Lays the daemon's bootstrap folder under a root: the framework's schema scripts and the
# daemon's, where the daemon looks for them ("/Library/Application Support/VORN/bootstrap/" of
# that root). Scripts already there are replaced, so a removed script does not linger.
#   lay-bootstrap.sh <root>
set -euo pipefail
[ $# -eq 1 ] && [ -n "$1" ] || { echo "usage: $0 <root>" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/../.." && pwd)
target="$1/Library/Application Support/VORN/bootstrap/dbms"

lay() {
  local from=$1 to=$2
  mkdir -p "$to"
  rm -f "$to"/*.sqlite
  cp "$from"/*.sqlite "$to"/
}
lay "$source_root/evk/dbms/evk" "$target/evk"
lay "$here/dbms/vorn" "$target/vorn"
