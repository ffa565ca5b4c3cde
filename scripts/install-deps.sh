#!/usr/bin/env bash
# Brings every dependency of Kestrune onto a Debian machine. Safe to run again:
# apt-get is only called for packages that are missing, npm ci only when the
# lock file changed since the last install.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake pkg-config
  libsqlite3-dev libsqlitecpp-dev nlohmann-json3-dev libsodium-dev
  libxlsxwriter-dev libzip-dev libpugixml-dev libfreexl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  xvfb xauth fonts-thai-tlwg fonts-noto-core fonts-noto-color-emoji
  poppler-utils
  librsvg2-bin desktop-file-utils appstream libglib2.0-bin
  chromium
  libx11-dev
  clang-format clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The linters' and formatters' packages (root), the interface's and the
# end-to-end tests' packages, each from its committed lock file.
for dir in . ui e2e; do
  if [ -f "$here/$dir/package-lock.json" ]; then
    stamp="$here/$dir/node_modules/.lock-stamp"
    if [ ! -f "$stamp" ] || ! cmp -s "$here/$dir/package-lock.json" "$stamp"; then
      (cd "$here/$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
      cp "$here/$dir/package-lock.json" "$stamp"
    fi
  fi
done
