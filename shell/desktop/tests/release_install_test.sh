#!/usr/bin/env bash
# An organiser's install from a release archive, in a private home on a
# virtual screen: the archive made by the release tools, its installer (and
# its refusal when a library is missing), the launcher and icons in the XDG
# folders and valid, the program started through its desktop entry with its
# icon on the window, the screenshot the AppStream metainfo names, a signed
# update onto the installed copy, and the uninstall, which leaves the data.
#   usage: release_install_test.sh CMAKE BUILD_DIR RELEASE_TOOL SERVER_NEXT DESKTOP_NEXT X11_TOOL SCREENSHOT.png
set -u
release="$3"
server_next="$4"
desktop_next="$5"
tool="$6"
screenshot="$7"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"
archive_tool="$here/../../../tools/release/linux-archive.sh"
metainfo_script="$here/../data/metainfo.cmake"

for c in desktop-file-validate appstreamcli gio; do
  command -v "$c" >/dev/null || fail "$c is not installed (scripts/install-deps.sh brings it)"
done

install_copy "$1" "$2"
private_home
installed="$XDG_DATA_HOME/kestrune/Kestrune.app"
trap 'stop_copies_of "$installed"; cleanup' EXIT
start_screen
id=app.kestrune.desktop

# The release archive, from the laid-out bundle.
archive="$(bash "$archive_tool" --app "$work/install/Kestrune.app" --out "$work/site" 2>"$work/archive.log")" ||
  fail "the archive tool failed: $(cat "$work/archive.log")"
version="$("$work/install/Kestrune.app/kestrune-server" --version)"
[ "$archive" = "$work/site/download/Kestrune-$version-linux-$(uname -m).tar.gz" ] || fail "archive named $archive"
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$archive" || fail "the archive does not unpack"
[ "$(ls "$work/unpacked")" = "Kestrune-$version" ] || fail "the archive's top level is $(ls "$work/unpacked")"
release_dir="$work/unpacked/Kestrune-$version"
[ -x "$release_dir/install.sh" ] && [ -x "$release_dir/Kestrune.app/kestrune" ] || fail "the archive holds no installer or bundle"

snapshot_home() { (cd "$HOME" && find . -mindepth 1 | LC_ALL=C sort); }
snapshot_home >"$work/home.before"

# A computer without the web view library is told what to install, and gets nothing.
mkdir "$work/fake-bin"
cat >"$work/fake-bin/ldd" <<'EOF'
#!/bin/sh
/usr/bin/ldd "$@" | sed 's#^\s*libwebkit2gtk-4.1.so.0 => .*#\tlibwebkit2gtk-4.1.so.0 => not found#'
EOF
chmod +x "$work/fake-bin/ldd"
if PATH="$work/fake-bin:$PATH" bash "$release_dir/install.sh" >"$work/refused.out" 2>&1; then
  fail "the installer went on without libwebkit2gtk"
fi
grep -q 'libwebkit2gtk-4.1.so.0' "$work/refused.out" || fail "the missing library is not named: $(cat "$work/refused.out")"
grep -q '^  sudo apt-get install libwebkit2gtk-4.1-0$' "$work/refused.out" ||
  fail "no apt-get line for the missing library: $(cat "$work/refused.out")"
snapshot_home | cmp -s - "$work/home.before" || fail "a refused install left files behind"

# The install.
bash "$release_dir/install.sh" >"$work/installer.out" 2>&1 || fail "the installer failed: $(cat "$work/installer.out")"
cat "$work/installer.out"
launcher="$XDG_DATA_HOME/applications/$id.desktop"
metainfo="$XDG_DATA_HOME/metainfo/$id.metainfo.xml"
[ -x "$installed/kestrune" ] && [ -x "$installed/kestrune-server" ] || fail "no bundle at $installed"
[ -e "$installed/data" ] && fail "data would live inside the bundle that updates replace"
[ -f "$launcher" ] || fail "no launcher at $launcher"
[ -f "$metainfo" ] || fail "no metainfo at $metainfo"
# A PNG's width and height, from its header.
png_size() {
  local h
  h="$(od -An -v -tx1 -j16 -N8 "$1" | tr -d ' \n')"
  echo "$((16#${h:0:8}))x$((16#${h:8:8}))"
}
for size in 16 24 32 48 64 128 256 512; do
  png="$XDG_DATA_HOME/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size} px icon at $png"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size} px icon is $(png_size "$png")"
done
[ -f "$XDG_DATA_HOME/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
grep -qx "Exec=\"$installed/kestrune\"" "$launcher" || fail "the launcher does not start the installed copy: $(grep ^Exec "$launcher")"
grep -qx "TryExec=$installed/kestrune" "$launcher" || fail "the launcher's TryExec is not the installed copy"
grep -qx "StartupWMClass=$id" "$launcher" || fail "the launcher names no StartupWMClass $id"
grep -qx "Icon=$id" "$launcher" || fail "the launcher names no icon $id"
desktop-file-validate "$launcher" >"$work/validate.out" 2>&1 || fail "desktop-file-validate: $(cat "$work/validate.out")"
[ -s "$work/validate.out" ] && fail "desktop-file-validate has remarks: $(cat "$work/validate.out")"
# No network here: the screenshot's address is only checked for its form.
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.out" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.out")"
# A build published on an update server names the screenshot there.
"$1" -DTEMPLATE="$here/../data/metainfo.xml.in" -DOUT="$work/published.metainfo.xml" -DVERSION="$version" \
  -DDATE=2025-01-31 -DSITE=https://updates.example.org/ -P "$metainfo_script" >/dev/null ||
  fail "metainfo.cmake failed"
grep -q '<image>https://updates.example.org/download/kestrune-screenshot.png</image>' "$work/published.metainfo.xml" ||
  fail "the published metainfo names no screenshot"
appstreamcli validate --no-net --pedantic "$work/published.metainfo.xml" >"$work/appstream.out" 2>&1 ||
  fail "appstreamcli validate (with a screenshot): $(cat "$work/appstream.out")"

# Started as the applications menu starts it.
gio launch "$launcher" >"$work/gio.out" 2>&1 || fail "gio launch failed: $(cat "$work/gio.out")"
waited=0
until [ "$("$tool" count Kestrune)" = "1" ]; do
  [ "$waited" -ge 600 ] && fail "no window titled Kestrune after gio launch: $(cat "$work/gio.out")"
  sleep 0.1
  waited=$((waited + 1))
done
[ -n "$(pids_of "$installed/kestrune")" ] || fail "the window is not the installed copy's"
"$tool" icon Kestrune "$work/window-icon.png" >"$work/icon.out" || fail "cannot read the window's icon"
cat "$work/icon.out"
grep -qx "class $id $id" "$work/icon.out" || fail "the window's class is not $id (the launcher's StartupWMClass)"
for size in 16 32 48 128; do
  grep -q " ${size}x${size}" "$work/icon.out" || fail "the window carries no ${size} px icon"
done
colours="$("$tool" colours "$work/window-icon.png")" || fail "cannot read the window's icon"
[ "$colours" -ge 16 ] || fail "the window's icon has only $colours colours"

# The installed copy's data beside the bundle, not inside it.
data="$XDG_DATA_HOME/kestrune/data"
waited=0
until [ -f "$data/config.json" ]; do
  [ "$waited" -ge 600 ] && fail "the installed copy made no $data/config.json"
  sleep 0.1
  waited=$((waited + 1))
done
[ -e "$installed/data" ] && fail "the installed copy put its data inside the bundle"

# The screenshot the metainfo names.
settled_screenshot 20 "$screenshot"
cp "$work/window-icon.png" "$(dirname "$screenshot")/kestrune-window-icon.png"
bash "$archive_tool" --app "$work/install/Kestrune.app" --out "$work/site" --screenshot "$screenshot" >/dev/null ||
  fail "the archive tool took no screenshot"
cmp -s "$screenshot" "$work/site/download/kestrune-screenshot.png" || fail "the screenshot is not beside the archive"
echo "screenshot: $screenshot ($colours colours)"

"$tool" close Kestrune || fail "could not ask the main window to close"
waited=0
while [ -n "$(pids_of "$installed/kestrune")" ]; do
  [ "$waited" -ge 600 ] && fail "the application did not end within 60 s of closing its main window"
  sleep 0.1
  waited=$((waited + 1))
done

# A signed update replaces exactly the installed bundle; the launcher still starts it.
make_next_release "$installed" "$release" "$server_next" "$desktop_next"
update_through_server "$installed"
[ -f "$data/config.json" ] || fail "the update lost the data beside the copy"
stop_copies_of "$installed" || fail "the updated copy did not stop"
[ -x "$(sed -n 's/^TryExec=//p' "$launcher")" ] || fail "the launcher lost its program with the update"

# An uninstall keeps the data; the purge takes that too.
"$installed/install.sh" --uninstall >"$work/uninstall.out" 2>&1 || fail "the uninstall failed: $(cat "$work/uninstall.out")"
cat "$work/uninstall.out"
[ -e "$installed" ] && fail "the bundle is still installed"
[ -e "$launcher" ] && fail "the launcher is still there"
[ -e "$metainfo" ] && fail "the metainfo is still there"
[ -f "$data/config.json" ] || fail "the uninstall removed the data"
# What remains of everything the install and the program added is data:
# the tournaments beside where the bundle was and the web view's stored
# screen settings. (The software renderer of the virtual screen keeps a
# shader cache of its own, for every program.)
snapshot_home | LC_ALL=C comm -13 "$work/home.before" - >"$work/home.added"
left="$(grep -v -e "^\./\.local/share/kestrune\(/data\(/.*\)\?\)\?$" \
  -e "^\./\.local/share/$id\(/webview\(/.*\)\?\)\?$" \
  -e "^\./\.cache/mesa_shader_cache\(/.*\)\?$" "$work/home.added")"
[ -z "$left" ] || fail "the uninstall left: $left"
bash "$release_dir/install.sh" --uninstall --purge >"$work/purge.out" 2>&1 || fail "the purge failed: $(cat "$work/purge.out")"
snapshot_home | LC_ALL=C comm -13 "$work/home.before" - >"$work/home.added"
grep -i kestrune "$work/home.added" && fail "the purge left the files above"
echo "PASS"
