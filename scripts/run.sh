#!/usr/bin/env bash
# Installs what Kestrune needs, builds it and starts it: the desktop window
# when there is a display, else kestrune-server, which prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/shell/desktop/kestrune ]; then
  exec build/shell/desktop/kestrune
fi
exec build/shell/server/kestrune-server "$@"
