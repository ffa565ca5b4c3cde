#!/usr/bin/env bash
# Applies the formatters to the whole tree: clang-format to the C++ sources,
# Prettier to the interface and the end-to-end tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h' \
  | xargs -0 -r clang-format -i
npx --no-install prettier --write --log-level warn ui e2e
