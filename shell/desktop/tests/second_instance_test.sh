#!/usr/bin/env bash
# One process per data folder: while kestrune-server holds the folder beside
# an installed copy, starting the desktop application on it shows why in a
# dialog that names the folder, opens no window of its own, leaves the data
# alone and ends with a non-zero status once the dialog is closed.
#   usage: second_instance_test.sh CMAKE BUILD_DIR X11_TOOL SCREENSHOT.png
set -u
tool="$3"
screenshot="$4"
source "$(dirname "$0")/common.sh"
dialog_title="Kestrune — เปิดโปรแกรมไม่ได้"

install_copy "$1" "$2"
private_home
data="$work/install/data"
mkdir -p "$data"

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; wait "$server_pid" 2>/dev/null; fi
  cleanup
}
trap stop_server EXIT

"$work/install/Kestrune.app/kestrune-server" --port 0 --data-dir "$data" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
waited=0
until grep -q "token=" "$work/server.out" 2>/dev/null; do
  kill -0 "$server_pid" 2>/dev/null || fail "kestrune-server ended: $(cat "$work/server.err")"
  [ "$waited" -ge 300 ] && fail "kestrune-server printed no address within 30 s"
  sleep 0.1
  waited=$((waited + 1))
done

start_screen
"$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
waited=0
until [ "$("$tool" count "$dialog_title")" = "1" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended without showing why"
  [ "$waited" -ge 600 ] && fail "no dialog titled \"$dialog_title\" within 60 s"
  sleep 0.1
  waited=$((waited + 1))
done
[ "$("$tool" count Kestrune)" = "0" ] || fail "the main window opened beside the dialog"
grep -qF "$data" "$work/app.err" || fail "the message does not name the folder: $(cat "$work/app.err")"
grep -qF "กำลังถูกใช้โดย Kestrune อีกโปรแกรมหนึ่ง" "$work/app.err" || fail "the message does not say the folder is in use"
sleep 1
"$tool" screenshot "$screenshot" >/dev/null || fail "screenshot failed"
[ -e "$data/config.json" ] && fail "the second process touched the data folder"

"$tool" close "$dialog_title" >/dev/null
wait_for_exit "$app_pid" 30 || fail "the application did not end after its dialog was closed"
app_pid=""
[ "$exit_status" -ne 0 ] || fail "the application ended with status 0"
kill -0 "$server_pid" 2>/dev/null || fail "kestrune-server did not carry on"
echo "PASS (screenshot: $screenshot)"
