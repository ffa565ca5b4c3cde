#!/usr/bin/env bash
# Installs a copy of the desktop application, starts it on a virtual screen,
# waits until the interface has started (it has asked the core to prepare
# the data folder and read the configuration), takes a screenshot, closes
# the main window and expects the application to end cleanly.
#   usage: desktop_smoke_test.sh CMAKE BUILD_DIR X11_TOOL SCREENSHOT.png
set -u
tool="$3"
screenshot="$4"
source "$(dirname "$0")/common.sh"

install_copy "$1" "$2"
private_home
start_screen

"$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

# An installed copy in a writable folder keeps its data in data/ beside Kestrune.app.
data="$work/install/data"
waited=0
until [ -f "$data/config.json" ] && [ -d "$data/tournaments" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended before the interface started"
  [ "$waited" -ge 600 ] && fail "the interface did not start within 60 s (no data/config.json and data/tournaments/)"
  sleep 0.1
  waited=$((waited + 1))
done
[ -e "$XDG_DATA_HOME/app.kestrune.desktop/config.json" ] && fail "data went to the per-user folder, not beside the copy"

waited=0
until [ "$("$tool" count Kestrune)" = "1" ]; do
  [ "$waited" -ge 300 ] && fail "no window titled Kestrune"
  sleep 0.1
  waited=$((waited + 1))
done

settled_screenshot 30 "$screenshot"
echo "screenshot: $screenshot ($colours colours)"

# Closing the main window quits the application.
"$tool" close Kestrune || fail "could not ask the main window to close"
wait_for_exit "$app_pid" 60 || fail "the application did not end within 60 s of closing its main window"
app_pid=""
[ "$exit_status" -eq 0 ] || fail "the application ended with status $exit_status"
grep -q "CRITICAL" "$work/app.err" && fail "the application reported a critical error"
[ -f "$data/config.json" ] || fail "data/config.json is gone after closing"
echo "PASS"
