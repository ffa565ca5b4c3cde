#!/usr/bin/env bash
# Installs Kestrune for the current user, without root: the bundle
# Kestrune.app goes to $XDG_DATA_HOME/kestrune/ (~/.local/share/kestrune/),
# the launcher, icons and AppStream metainfo to the user's XDG folders.
# The same script sits inside every installed bundle and removes it again.
#
#   install.sh                      install (or reinstall) the Kestrune.app beside this script
#   install.sh --uninstall          remove the program, launcher and icons; keep the data
#   install.sh --uninstall --purge  also remove the data (tournaments, settings)
#   install.sh --check              only check that this computer can run the program
#
# The installed copy keeps its data in $XDG_DATA_HOME/kestrune/data/, beside
# the bundle and never inside it: the self-update replaces Kestrune.app
# whole and leaves data/ as it is.
set -euo pipefail

readonly app_id="app.kestrune.desktop"
readonly bundle_name="Kestrune.app"

say() { printf '%s\n' "$*"; }
die() {
  printf 'Kestrune: %s\n' "$*" >&2
  exit 1
}

usage() {
  cat >&2 <<'EOF'
วิธีใช้:
  install.sh                      ติดตั้ง Kestrune สำหรับผู้ใช้นี้ (ไม่ต้องใช้สิทธิ์ root)
  install.sh --uninstall          ถอนการติดตั้ง เก็บข้อมูลการแข่งขันไว้
  install.sh --uninstall --purge  ถอนการติดตั้งและลบข้อมูลการแข่งขันทั้งหมด
  install.sh --check              ตรวจว่าเครื่องนี้มีไลบรารีที่โปรแกรมต้องใช้ครบหรือไม่
EOF
  exit 2
}

mode=install
purge=0
for arg in "$@"; do
  case "$arg" in
    --uninstall) mode=uninstall ;;
    --purge) purge=1 ;;
    --check) mode=check ;;
    -h | --help) usage ;;
    *) usage ;;
  esac
done
[ "$purge" -eq 0 ] || [ "$mode" = uninstall ] || usage

# The XDG folders: a relative value is to be ignored, as the base directory
# rules say.
data_home="${XDG_DATA_HOME:-}"
[[ "$data_home" == /* ]] || data_home="${HOME:?HOME is not set}/.local/share"
cache_home="${XDG_CACHE_HOME:-}"
[[ "$cache_home" == /* ]] || cache_home="$HOME/.cache"

readonly install_root="$data_home/kestrune"
readonly installed="$install_root/$bundle_name"
readonly launcher="$data_home/applications/$app_id.desktop"
readonly metainfo="$data_home/metainfo/$app_id.metainfo.xml"
readonly icons="$data_home/icons/hicolor"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Run from the release archive the bundle is beside this script; run from an
# installed copy (Kestrune.app/install.sh) this script is inside it.
if [ -d "$here/$bundle_name" ]; then
  source_bundle="$here/$bundle_name"
elif [ "$(basename "$here")" = "$bundle_name" ]; then
  source_bundle="$here"
else
  source_bundle=""
fi

# Which Debian package brings each library the programs load themselves.
package_of() {
  case "$1" in
    libwebkit2gtk-4.1.so.*) echo libwebkit2gtk-4.1-0 ;;
    libjavascriptcoregtk-4.1.so.*) echo libjavascriptcoregtk-4.1-0 ;;
    libgtk-3.so.* | libgdk-3.so.*) echo libgtk-3-0 ;;
    libgdk_pixbuf-2.0.so.*) echo libgdk-pixbuf-2.0-0 ;;
    libglib-2.0.so.* | libgobject-2.0.so.* | libgio-2.0.so.* | libgmodule-2.0.so.*) echo libglib2.0-0 ;;
    libsoup-3.0.so.*) echo libsoup-3.0-0 ;;
    libcairo.so.*) echo libcairo2 ;;
    libpango-1.0.so.*) echo libpango-1.0-0 ;;
    libharfbuzz.so.*) echo libharfbuzz0b ;;
    libX11.so.*) echo libx11-6 ;;
    libsodium.so.23) echo libsodium23 ;;
    libsqlite3.so.0) echo libsqlite3-0 ;;
    libzip.so.4) echo libzip4 ;;
    libxlsxwriter.so.4) echo libxlsxwriter4 ;;
    libpugixml.so.1) echo libpugixml1v5 ;;
    libfreexl.so.1) echo libfreexl1 ;;
    libcpp-httplib.so.0.11) echo libcpp-httplib0.11 ;;
    libssl.so.3 | libcrypto.so.3) echo libssl3 ;;
    libstdc++.so.6) echo libstdc++6 ;;
    libgcc_s.so.1) echo libgcc-s1 ;;
    *) return 1 ;;
  esac
}

# Every library the bundle's programs need and this computer lacks, with the
# one apt-get line that brings them. Returns non-zero when any is missing.
check_libraries() {
  local bundle="$1" program missing=() packages=() unknown=() so package
  command -v ldd >/dev/null || die "ไม่พบคำสั่ง ldd (แพ็กเกจ libc-bin) จึงตรวจไลบรารีไม่ได้"
  for program in "$bundle/kestrune" "$bundle/kestrune-server"; do
    [ -x "$program" ] || die "ไม่พบโปรแกรม $program ในชุดติดตั้ง"
    while read -r so; do
      [[ " ${missing[*]} " == *" $so "* ]] || missing+=("$so")
    done < <(LC_ALL=C ldd "$program" 2>/dev/null | awk '/=> not found/ {print $1}')
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  say "เครื่องนี้ยังไม่มีไลบรารีที่ Kestrune ต้องใช้:" >&2
  for so in "${missing[@]}"; do
    if package="$(package_of "$so")"; then
      say "  $so (แพ็กเกจ $package)" >&2
      [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
    else
      say "  $so" >&2
      unknown+=("$so")
    fi
  done
  if [ ${#packages[@]} -gt 0 ]; then
    say "ติดตั้งด้วยคำสั่งนี้ แล้วเรียก install.sh อีกครั้ง:" >&2
    say "  sudo apt-get install ${packages[*]}" >&2
  fi
  if [ ${#unknown[@]} -gt 0 ]; then
    say "หาแพ็กเกจของไลบรารีที่เหลือได้ด้วย: apt-file search ${unknown[0]}" >&2
  fi
  return 1
}

# The bundle's programs still running (a copy cannot be replaced or removed
# under its own feet: its data folder stays locked meanwhile).
running_from() {
  local bundle="$1" p exe
  for p in /proc/[0-9]*; do
    exe="$(readlink "$p/exe" 2>/dev/null)" || continue
    case "$exe" in "$bundle"/*) echo "${p#/proc/}" ;; esac
  done
}

refuse_if_running() {
  [ -d "$installed" ] || return 0
  if [ -n "$(running_from "$installed")" ]; then
    die "Kestrune ยังเปิดอยู่ ปิดโปรแกรมก่อนแล้วลองอีกครั้ง"
  fi
}

# The launcher's Exec line: the path quoted as the desktop entry rules ask.
exec_value() {
  local path="$1"
  case "$path" in
    *[\"\`\$\\]* | *$'\n'*) die "ติดตั้งในโฟลเดอร์นี้ไม่ได้ เพราะชื่อมีอักขระ \" \` \$ หรือ \\ : $path" ;;
  esac
  printf '"%s"' "${path//%/%%}"
}

icon_files() {
  # Sizes as folder names (16x16 ... 512x512, scalable) with their file.
  local bundle="$1" folder
  for folder in "$bundle/share/icons/hicolor"/*/apps; do
    [ -d "$folder" ] || continue
    for f in "$folder/$app_id".png "$folder/$app_id".svg; do
      [ -f "$f" ] && echo "$(basename "$(dirname "$folder")")/apps/$(basename "$f")"
    done
  done
}

refresh_menus() {
  # Menus watch their folders; icon caches look at the theme folder's time,
  # and a theme with a cache of its own gets it rebuilt. (The launcher names
  # no file types, so there is no MIME cache to update.)
  [ -d "$icons" ] && touch "$icons"
  if [ -f "$icons/index.theme" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t "$icons" 2>/dev/null || true
  fi
}

warn_without_thai_fonts() {
  if command -v fc-list >/dev/null && [ -z "$(fc-list :lang=th family 2>/dev/null | head -n 1)" ]; then
    say "หมายเหตุ: เครื่องนี้ไม่มีแบบอักษรภาษาไทย ติดตั้งได้ด้วย: sudo apt-get install fonts-thai-tlwg"
  fi
}

do_install() {
  [ -n "$source_bundle" ] || die "ไม่พบ $bundle_name ข้างสคริปต์นี้"
  [ "$source_bundle" != "$installed" ] || die "ชุดนี้ติดตั้งอยู่แล้วที่ $installed"
  check_libraries "$source_bundle" || exit 1
  refuse_if_running

  mkdir -p "$install_root"
  # The new copy is laid out beside the old one and swapped in at the end,
  # so an interrupted install leaves the previous copy working.
  local staging="$install_root/.$bundle_name.installing" old="$install_root/.$bundle_name.old"
  rm -rf "$staging" "$old"
  cp -R "$source_bundle" "$staging"
  [ -d "$installed" ] && mv "$installed" "$old"
  mv "$staging" "$installed"
  rm -rf "$old"

  local exe="$installed/kestrune" quoted
  quoted="$(exec_value "$exe")"
  mkdir -p "$(dirname "$launcher")"
  local line
  while IFS= read -r line; do
    case "$line" in
      Exec=*) printf 'Exec=%s\n' "$quoted" ;;
      TryExec=*) printf 'TryExec=%s\n' "$exe" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done <"$installed/share/applications/$app_id.desktop" >"$launcher.tmp"
  chmod 644 "$launcher.tmp"
  mv "$launcher.tmp" "$launcher"

  local icon
  while read -r icon; do
    mkdir -p "$icons/$(dirname "$icon")"
    cp "$installed/share/icons/hicolor/$icon" "$icons/$icon"
  done < <(icon_files "$installed")
  mkdir -p "$(dirname "$metainfo")"
  cp "$installed/share/metainfo/$app_id.metainfo.xml" "$metainfo"
  refresh_menus

  say "ติดตั้ง Kestrune แล้วที่ $installed"
  say "เปิดได้จากเมนูแอปพลิเคชัน (Kestrune) ข้อมูลการแข่งขันเก็บที่ $install_root/data"
  say "ถอนการติดตั้ง: \"$installed/install.sh\" --uninstall"
  warn_without_thai_fonts
}

do_uninstall() {
  refuse_if_running
  local icon folder
  # Icons are removed by name in every size folder, so a size that a newer
  # copy no longer ships goes too.
  for folder in "$icons"/*/apps; do
    [ -d "$folder" ] || continue
    rm -f "$folder/$app_id.png" "$folder/$app_id.svg"
    rmdir "$folder" "$(dirname "$folder")" 2>/dev/null || true
  done
  rm -f "$launcher" "$metainfo"
  # The folders the install may have made go too, when nothing else is in them.
  rmdir "$(dirname "$launcher")" "$(dirname "$metainfo")" "$icons" "$(dirname "$icons")" 2>/dev/null || true
  rm -rf "$installed" "$install_root/.$bundle_name.installing" "$install_root/.$bundle_name.old" \
    "$install_root/.woodball-update" "$install_root/.woodball-old.app"
  # The web view's cache is thrown away; its stored screen settings are data.
  rm -rf "${cache_home:?}/$app_id"
  refresh_menus
  if [ "$purge" -eq 1 ]; then
    rm -rf "$install_root" "${data_home:?}/$app_id"
    say "ถอนการติดตั้ง Kestrune และลบข้อมูลทั้งหมดแล้ว ($install_root, $data_home/$app_id)"
  else
    rmdir "$install_root" 2>/dev/null || true
    if [ -d "$install_root/data" ]; then
      say "ถอนการติดตั้ง Kestrune แล้ว ข้อมูลการแข่งขันยังอยู่ที่ $install_root/data"
      say "ลบข้อมูลด้วย install.sh --uninstall --purge ของชุดติดตั้ง หรือลบโฟลเดอร์นั้นเอง"
    else
      say "ถอนการติดตั้ง Kestrune แล้ว"
    fi
  fi
}

check_only() {
  [ -n "$source_bundle" ] || die "ไม่พบ $bundle_name ข้างสคริปต์นี้"
  check_libraries "$source_bundle" || exit 1
  say "เครื่องนี้มีไลบรารีที่ Kestrune ต้องใช้ครบแล้ว"
  warn_without_thai_fonts
}

# Braces make bash read the whole command before running it, so removing the
# installed copy (this file with it) cannot cut the script short.
{
  case "$mode" in
    install) do_install ;;
    uninstall) do_uninstall ;;
    check) check_only ;;
  esac
  exit 0
}
