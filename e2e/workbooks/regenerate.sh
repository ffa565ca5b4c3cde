#!/usr/bin/env bash
# Makes the end-to-end tests' workbooks from the CSV sources beside this
# script with LibreOffice Calc in headless mode (Debian: libreoffice-calc).
# The outputs are committed; the tests never need LibreOffice.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
profile="$(mktemp -d)"
out="$(mktemp -d)"
trap 'rm -rf "$profile" "$out"' EXIT
for src in "$here"/*.csv; do
  # CSV filter options: comma separated, double quotes, UTF-8, from line 1.
  soffice --headless "-env:UserInstallation=file://$profile" --infilter=CSV:44,34,76,1 \
    --convert-to "xlsx:Calc MS Excel 2007 XML" --outdir "$out" "$src" >/dev/null
  name="$(basename "${src%.csv}")"
  cp "$out/$name.xlsx" "$here/$name.xlsx"
done
ls -l "$here"
