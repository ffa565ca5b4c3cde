#!/usr/bin/env bash
# Updates an installed copy in a temporary folder to a package that the
# release tool made from a copy one version newer. The installed copy's
# server checks the signed manifest and installs the package; it quits, and
# the new copy starts on the same address and answers with the new version.
# Then the updated copy's desktop application opens its window on the
# virtual screen and closes cleanly.
#   usage: update_installed_copy_test.sh CMAKE BUILD_DIR RELEASE_TOOL SERVER_NEXT DESKTOP_NEXT X11_TOOL
set -u
release="$3"
server_next="$4"
desktop_next="$5"
tool="$6"
source "$(dirname "$0")/common.sh"

trap 'stop_copies_of "$work/install/Kestrune.app"; cleanup' EXIT

install_copy "$1" "$2"
private_home
start_screen
copy="$work/install/Kestrune.app"

make_next_release "$copy" "$release" "$server_next" "$desktop_next"
update_through_server "$copy"
[ -d "$work/install/data" ] || fail "the data beside the copy is gone"
created="$(ask -H 'Content-Type: application/json' --data-binary '{"name":"หลังอัปเดต","eventDate":null,"venue":null,"format":"open"}' "$origin/invoke/create_tournament")"
[[ "$created" == *'"name":"หลังอัปเดต"'* ]] || fail "the new copy does not work: $created"
stop_copies_of "$copy" || fail "the new copy did not stop"

# The updated copy's desktop application starts on the virtual screen.
"$copy/kestrune" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
waited=0
until [ "$("$tool" count Kestrune)" = "1" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "the updated desktop application ended at start"
  [ "$waited" -ge 600 ] && fail "no window titled Kestrune from the updated copy"
  sleep 0.1
  waited=$((waited + 1))
done
"$tool" close Kestrune || fail "could not ask the main window to close"
wait_for_exit "$app_pid" 60 || fail "the updated desktop application did not end"
app_pid=""
[ "$exit_status" -eq 0 ] || fail "the updated desktop application ended with status $exit_status"
echo "PASS"
