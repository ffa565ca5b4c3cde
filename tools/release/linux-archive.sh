#!/usr/bin/env bash
# Makes the Linux release archive an organiser installs without building:
#   OUT/download/Kestrune-V-linux-ARCH.tar.gz
# holding Kestrune-V/Kestrune.app/ (what `cmake --install` laid out) and
# Kestrune-V/install.sh, the per-user installer from inside the bundle.
#
#   linux-archive.sh --app DIR/Kestrune.app --out DIR [--version V] [--platform NAME]
#                    [--screenshot FILE.png]
#
# The version is asked of the bundle's kestrune-server unless given, the
# platform is this machine's unless given. --screenshot puts the picture the
# AppStream metainfo names beside the archive, as download/kestrune-screenshot.png.
set -euo pipefail

die() {
  printf 'linux-archive.sh: %s\n' "$*" >&2
  exit 1
}
usage() {
  sed -n '5,6p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2
  exit 2
}

app="" out="" version="" platform="" screenshot=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --app) app="$2" ;;
    --out) out="$2" ;;
    --version) version="$2" ;;
    --platform) platform="$2" ;;
    --screenshot) screenshot="$2" ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$app" ] && [ -n "$out" ] || usage

[ "$(basename "$app")" = "Kestrune.app" ] || die "--app must name a Kestrune.app folder: $app"
[ -d "$app" ] && [ ! -L "$app" ] || die "no bundle at $app"
for f in kestrune kestrune-server install.sh; do
  [ -x "$app/$f" ] || die "the bundle has no $f (lay it out with cmake --install)"
done
for f in share/applications/app.kestrune.desktop.desktop share/metainfo/app.kestrune.desktop.metainfo.xml; do
  [ -f "$app/$f" ] || die "the bundle has no $f"
done
# Data and update leftovers must not travel: every installed copy keeps its own.
for f in data .woodball-update .woodball-old.app; do
  [ -e "$app/$f" ] && die "the bundle holds $f; lay out a fresh one with cmake --install"
done

if [ -z "$version" ]; then
  version="$("$app/kestrune-server" --version)" || die "the bundle's kestrune-server tells no version; give --version"
fi
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "not a version: $version"
if [ -z "$platform" ]; then
  case "$(uname -m)" in
    x86_64) platform=linux-x86_64 ;;
    aarch64 | arm64) platform=linux-aarch64 ;;
    *) die "unknown machine $(uname -m); give --platform" ;;
  esac
fi
[[ "$platform" =~ ^linux-[a-z0-9_]+$ ]] || die "not a Linux platform name: $platform"

top="Kestrune-$version"
download="$out/download"
archive="$download/$top-$platform.tar.gz"
mkdir -p "$download"
staging="$(mktemp -d "$download/.archive-XXXXXX")"
trap 'rm -rf "$staging"' EXIT

mkdir "$staging/$top"
cp -R "$app" "$staging/$top/Kestrune.app"
cp "$app/install.sh" "$staging/$top/install.sh"
chmod -R u+rwX,go+rX,go-w "$staging/$top"
# Owned by nobody in particular, in a stable order: unpacked as the
# organiser's own files.
tar -C "$staging" --sort=name --owner=0 --group=0 --numeric-owner -czf "$staging/archive.tar.gz" "$top"
mv "$staging/archive.tar.gz" "$archive"

if [ -n "$screenshot" ]; then
  [ -f "$screenshot" ] || die "no screenshot at $screenshot"
  cp "$screenshot" "$download/kestrune-screenshot.png"
fi
echo "$archive"
