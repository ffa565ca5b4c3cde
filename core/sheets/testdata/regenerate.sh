#!/usr/bin/env bash
# Regenerates the reader's fixture workbooks from the flat sources beside this
# script with LibreOffice Calc in headless mode (Debian: libreoffice-calc).
# The outputs are committed, so the tests never need LibreOffice; run this
# only after changing a source.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
profile="$(mktemp -d)"
out="$(mktemp -d)"
trap 'rm -rf "$profile" "$out"' EXIT

convert() {  # source, filter, target extension
  soffice --headless "-env:UserInstallation=file://$profile" \
    --convert-to "$3:$2" --outdir "$out" "$here/$1" >/dev/null
  cp "$out/${1%.*}.$3" "$here/${1%.*}.$3"
}

for src in cells.fods; do
  convert "$src" "Calc MS Excel 2007 XML" xlsx
  convert "$src" "Calc MS Excel 2007 VBA XML" xlsm
  convert "$src" "calc8" ods
  convert "$src" "MS Excel 97" xls
done
# A prize formula workbook as a club would fill it in.
convert formula.fods "Calc MS Excel 2007 XML" xlsx
ls -l "$here"
