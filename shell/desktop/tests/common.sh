# Shared by the desktop tests: a temporary installed copy, a private home and
# a virtual screen, all removed again at exit.
#   usage: source common.sh

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrune-desktop-XXXXXX")"
app_pid=""
xvfb_pid=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work/app.err" "$work/xvfb.log"; do
    [ -s "$f" ] && { echo "--- $(basename "$f"):" >&2; tail -n 40 "$f" >&2; }
  done
  exit 1
}

# Installs the build ($2) with cmake ($1) into $work/install; $app is its kestrune.
install_copy() {
  "$1" --install "$2" --prefix "$work/install" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "cmake --install failed"
  }
  app="$work/install/Kestrune.app/kestrune"
  [ -x "$app" ] || fail "no executable at Kestrune.app/kestrune"
  [ -x "$work/install/Kestrune.app/kestrune-server" ] || fail "no executable at Kestrune.app/kestrune-server"
}

# The test never touches a real user folder or a real session.
private_home() {
  export HOME="$work/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config"
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
  # Test environment only: the virtual screen has no GPU, and a CI container
  # usually cannot give the web view's helper processes their sandbox. The
  # application itself changes none of these.
  export WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 LIBGL_ALWAYS_SOFTWARE=1
}

# Starts a virtual screen on a free display number and exports DISPLAY.
start_screen() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (package xvfb)"
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local waited=0
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    [ "$waited" -ge 300 ] && fail "Xvfb did not report its display within 30 s"
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# Screenshots the virtual screen (with $tool, the X11 tool) into $2 once the
# page is drawn: two screenshots a second apart are the same, or $1 seconds
# have passed. Fails when it shows too few colours for the interface to have
# been drawn; the count is left in $colours.
settled_screenshot() {
  local seconds="$1" out="$2"
  "$tool" screenshot "$work/shot-a.png" >/dev/null || fail "screenshot failed"
  for _ in $(seq 1 "$seconds"); do
    sleep 1
    "$tool" screenshot "$work/shot-b.png" >/dev/null || fail "screenshot failed"
    cmp -s "$work/shot-a.png" "$work/shot-b.png" && break
    mv "$work/shot-b.png" "$work/shot-a.png"
  done
  cp "$work/shot-a.png" "$out"
  colours="$("$tool" colours "$out")" || fail "cannot read the screenshot"
  [ "$colours" -ge 16 ] || fail "the screen shows only $colours colours: the interface was not drawn"
}

# Waits (at most $2 seconds) for process $1 to end; its exit status is in $exit_status.
wait_for_exit() {
  local pid="$1" limit="$2" waited=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$waited" -ge $((limit * 10)) ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$pid"
  exit_status=$?
  return 0
}

# The copies a release started run in sessions of their own, not as children
# of the test: they are found by their executable's path.
pids_of() {
  local exe="$1" p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$exe" ] && echo "${p#/proc/}"
  done
}

# A release one version newer than the bundle $1: a copy of it with the
# programs $3 (kestrune-server) and $4 (kestrune), packaged and signed with a
# new key by the release tool $2 into $work/site. Sets $old_version,
# $new_version, $manifest, $package and $public_key.
make_next_release() {
  local copy="$1" release="$2" next="$work/next/Kestrune.app"
  mkdir -p "$next"
  cp -a "$copy/." "$next/"
  cp "$3" "$next/kestrune-server"
  cp "$4" "$next/kestrune"
  old_version="$("$copy/kestrune-server" --version)" || fail "the installed server tells no version"
  new_version="$("$next/kestrune-server" --version)" || fail "the new server tells no version"
  [ "$old_version" != "$new_version" ] || fail "the new copy has the installed copy's version"
  "$release" keygen --secret-key "$work/release.key" >"$work/public.key" 2>"$work/keygen.log" ||
    fail "keygen failed: $(cat "$work/keygen.log")"
  [ "$(stat -c %a "$work/release.key")" = "600" ] || fail "the secret key is readable by others"
  public_key="$(cat "$work/public.key")"
  "$release" package --app "$next" --secret-key "$work/release.key" --out "$work/site" \
    --notes "ทดสอบการอัปเดต" >"$work/package.log" 2>&1 || fail "packaging failed: $(cat "$work/package.log")"
  manifest="$work/site/download/update.json"
  package="$(ls "$work/site/download/"*.zip)"
  [ -f "$manifest" ] && [ -f "$package" ] || fail "the release tool made no manifest or package"
}

# Updates the installed bundle $1 to the release of make_next_release the
# way the interface does: its own server, trusting the release's key, checks
# the signed manifest and installs the package; it quits, and the new copy
# answers on the same address with the new version. Leaves $origin and $token
# of that address and $app_pid empty; the new copy is still running.
update_through_server() {
  local copy="$1" waited info offered
  command -v curl >/dev/null || fail "curl is not installed"
  command -v node >/dev/null || fail "node is not installed"
  "$copy/kestrune-server" --port 0 --update-public-key "$public_key" \
    >"$work/server.out" 2>"$work/app.err" &
  app_pid=$!
  waited=0
  until grep -q 'token=' "$work/server.out"; do
    kill -0 "$app_pid" 2>/dev/null || fail "the installed server ended at start"
    [ "$waited" -ge 300 ] && fail "the installed server printed no address within 30 s"
    sleep 0.1
    waited=$((waited + 1))
  done
  local address
  address="$(grep -o 'http://127.0.0.1:[0-9]*/?token=[0-9a-f]*' "$work/server.out")"
  origin="${address%%/?token=*}"
  token="${address##*token=}"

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
  local parent
  parent="$(dirname "$copy")"
  [ -e "$parent/.woodball-update" ] && fail ".woodball-update was left behind"
  [ -e "$parent/.woodball-old.app" ] && fail ".woodball-old.app was left behind"
  [ -x "$copy/kestrune" ] || fail "the new desktop program lost its run bit"
}

ask() { curl -sS -H "X-Kestrune-Token: $token" "$@"; }

# Stops the programs of bundle $1 that run on their own and waits (at most
# 10 s) until they are gone.
stop_copies_of() {
  local copy="$1" pid waited=0
  for pid in $(pids_of "$copy/kestrune-server") $(pids_of "$copy/kestrune"); do
    kill "$pid" 2>/dev/null
  done
  while [ -n "$(pids_of "$copy/kestrune-server")$(pids_of "$copy/kestrune")" ]; do
    [ "$waited" -ge 100 ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}
