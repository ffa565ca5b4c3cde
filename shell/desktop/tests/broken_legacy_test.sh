#!/usr/bin/env bash
# A legacy woodball.db that is not a database stops start-up: the
# application reports "failed to split legacy database ...", ends with a
# non-zero status, opens no window and leaves the file as it was.
#   usage: broken_legacy_test.sh CMAKE BUILD_DIR X11_TOOL
set -u
tool="$3"
source "$(dirname "$0")/common.sh"

install_copy "$1" "$2"
private_home
mkdir -p "$work/install/data"
legacy="$work/install/data/woodball.db"
for _ in $(seq 1 200); do printf 'this is no database \x01\x02\xff'; done >"$legacy"
before="$(cksum <"$legacy")"

check_refused() {
  local what="$1"
  [ "$exit_status" -ne 0 ] || fail "$what: the application started (status 0)"
  head -c 31 "$work/app.err" | grep -qx "failed to split legacy database" ||
    fail "$what: stderr does not begin with \"failed to split legacy database\""
  [ "$(cksum <"$legacy")" = "$before" ] || fail "$what: the legacy file was changed"
  [ -e "$work/install/data/woodball-old-combined.db" ] && fail "$what: the broken file was renamed as if split"
  return 0
}

# On a screen: no window appears while it runs, and it ends by itself.
start_screen
"$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
waited=0
while kill -0 "$app_pid" 2>/dev/null; do
  [ "$("$tool" count Kestrune)" = "0" ] || fail "a window opened"
  [ "$waited" -ge 600 ] && fail "the application did not end within 60 s"
  sleep 0.1
  waited=$((waited + 1))
done
wait "$app_pid"
exit_status=$?
app_pid=""
check_refused "with a screen"

# Without any screen the same message comes first: the set-up runs before
# the window system is even reached.
(unset DISPLAY; exec "$app") >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for_exit "$app_pid" 60 || fail "the application did not end within 60 s without a screen"
app_pid=""
check_refused "without a screen"
echo "PASS"
