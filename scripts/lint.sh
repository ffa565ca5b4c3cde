#!/usr/bin/env bash
# The code checks the test command runs before building: formatting of the
# C++ and TypeScript sources, ESLint, and clang-tidy over the C++ sources.
# Any finding fails. clang-tidy needs build/compile_commands.json; when it is
# missing the build's configure step is run first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -d '' cpp < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h')

echo "clang-format"
clang-format --dry-run -Werror "${cpp[@]}"

echo "prettier"
npx --no-install prettier --check --log-level warn ui e2e

echo "eslint"
npx --no-install eslint --max-warnings 0 ui e2e

echo "clang-tidy"
if [ ! -f build/compile_commands.json ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_BUILD_DESKTOP=ON >/dev/null
fi
# Translation units this build compiles (the macOS file is not built here;
# the fuzz targets are, as the programs that replay their corpus); headers
# are checked through them (HeaderFilterRegex).
# Test sources are left out: GoogleTest's macros make each of them cost as much
# as ten product files, and what the checks look for matters in shipped code.
mapfile -t units < <(
  printf '%s\n' "${cpp[@]}" | grep '\.cpp$' | grep -v -e '_test\.cpp$' -e '/tests/' | while read -r f; do
    grep -qF "\"file\": \"$root/$f\"" build/compile_commands.json && echo "$f"
  done
)
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet 2>/dev/null
