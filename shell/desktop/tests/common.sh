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
