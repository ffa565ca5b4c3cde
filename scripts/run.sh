#!/usr/bin/env bash
# Installs what Kestrune needs, builds it and starts it: the desktop window
# when there is a display, else kestrune-server, which prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
# An installed copy: dist/Kestrune.app holds the executables, and the data
# stays in dist/data across rebuilds.
cmake --install build --prefix "$root/dist" >/dev/null
app="$root/dist/Kestrune.app"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$app/kestrune" ]; then
  exec "$app/kestrune"
fi
exec "$app/kestrune-server" "$@"
