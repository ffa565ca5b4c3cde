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

# The new copy runs in a session of its own, not as a child of this script:
# it is found by its executable's path and stopped at the end.
new_copy_pids() {
  local exe="$1" p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$exe" ] && echo "${p#/proc/}"
  done
}
stop_new_copies() {
  local pid
  for pid in $(new_copy_pids "$work/install/Kestrune.app/kestrune-server") \
             $(new_copy_pids "$work/install/Kestrune.app/kestrune"); do
    kill "$pid" 2>/dev/null
  done
}
trap 'stop_new_copies; cleanup' EXIT

command -v curl >/dev/null || fail "curl is not installed"
command -v node >/dev/null || fail "node is not installed"

install_copy "$1" "$2"
private_home
start_screen
copy="$work/install/Kestrune.app"

# The new release: the installed bundle with programs one version newer.
next="$work/next/Kestrune.app"
mkdir -p "$next"
cp -a "$copy/." "$next/"
cp "$server_next" "$next/kestrune-server"
cp "$desktop_next" "$next/kestrune"
old_version="$("$copy/kestrune-server" --version)" || fail "the installed server tells no version"
new_version="$("$next/kestrune-server" --version)" || fail "the new server tells no version"
[ "$old_version" != "$new_version" ] || fail "the new copy has the installed copy's version"

"$release" keygen --secret-key "$work/release.key" >"$work/public.key" 2>"$work/keygen.log" ||
  fail "keygen failed: $(cat "$work/keygen.log")"
[ "$(stat -c %a "$work/release.key")" = "600" ] || fail "the secret key is readable by others"
"$release" package --app "$next" --secret-key "$work/release.key" --out "$work/site" \
  --notes "ทดสอบการอัปเดต" >"$work/package.log" 2>&1 || fail "packaging failed: $(cat "$work/package.log")"
manifest="$work/site/download/update.json"
package="$(ls "$work/site/download/"*.zip)"
[ -f "$manifest" ] && [ -f "$package" ] || fail "the release tool made no manifest or package"

# The installed copy's server, trusting the test's key.
"$copy/kestrune-server" --port 0 --update-public-key "$(cat "$work/public.key")" \
  >"$work/server.out" 2>"$work/app.err" &
app_pid=$!
waited=0
until grep -q 'token=' "$work/server.out"; do
  kill -0 "$app_pid" 2>/dev/null || fail "the installed server ended at start"
  [ "$waited" -ge 300 ] && fail "the installed server printed no address within 30 s"
  sleep 0.1
  waited=$((waited + 1))
done
address="$(grep -o 'http://127.0.0.1:[0-9]*/?token=[0-9a-f]*' "$work/server.out")"
origin="${address%%/?token=*}"
token="${address##*token=}"
ask() { curl -sS -H "X-Kestrune-Token: $token" "$@"; }

node -e 'process.stdout.write(JSON.stringify({manifest: require("fs").readFileSync(process.argv[1], "utf8")}))' \
  "$manifest" >"$work/check.json"
offered="$(ask -H 'Content-Type: application/json' --data-binary @"$work/check.json" "$origin/invoke/check_update")"
echo "check_update: $offered"
case "$offered" in
  *"\"version\":\"$new_version\""*) ;;
  *) fail "check_update did not offer $new_version: $offered" ;;
esac

# Installing ends the installed copy; the answer may be cut off with it.
ask -H 'Content-Type: application/octet-stream' --data-binary @"$package" \
  "$origin/invoke/install_update" >"$work/install.out" 2>&1
wait_for_exit "$app_pid" 60 || fail "the installed copy did not quit after installing"
app_pid=""
[ "$exit_status" -eq 0 ] || fail "the installed copy quit with status $exit_status: $(cat "$work/install.out")"

# The new copy answers on the same address, with the same token, as the new version.
waited=0
info=""
until [ "$info" != "" ] && [[ "$info" == *"\"version\":\"$new_version\""* ]]; do
  [ "$waited" -ge 600 ] && fail "the new copy did not answer with $new_version within 60 s (last: $info)"
  sleep 0.1
  waited=$((waited + 1))
  info="$(ask "$origin/platform/info" 2>/dev/null)"
done
echo "new copy: $info"
[ "$("$copy/kestrune-server" --version)" = "$new_version" ] || fail "the installed bundle is not the new one"
[ -e "$work/install/.woodball-update" ] && fail ".woodball-update was left behind"
[ -e "$work/install/.woodball-old.app" ] && fail ".woodball-old.app was left behind"
[ -x "$copy/kestrune" ] || fail "the new desktop program lost its run bit"
[ -d "$work/install/data" ] || fail "the data beside the copy is gone"
created="$(ask -H 'Content-Type: application/json' --data-binary '{"name":"หลังอัปเดต","eventDate":null,"venue":null,"format":"open"}' "$origin/invoke/create_tournament")"
[[ "$created" == *'"name":"หลังอัปเดต"'* ]] || fail "the new copy does not work: $created"

stop_new_copies
waited=0
while [ -n "$(new_copy_pids "$copy/kestrune-server")" ]; do
  [ "$waited" -ge 100 ] && fail "the new copy's server did not stop"
  sleep 0.1
  waited=$((waited + 1))
done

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
