#!/usr/bin/env bash
# The pre-commit formatting check that scripts/install-hooks.sh installs: the
# staged version of every staged C++ file must be as clang-format writes it,
# and of every staged file under ui/ and e2e/ as Prettier writes it. These are
# the formatting checks of scripts/lint.sh, made only of what is about to be
# committed, so a partly staged file is judged by its staged part. It changes
# nothing; `git commit --no-verify` skips it.
set -euo pipefail
root="$(git rev-parse --show-toplevel)"
cd "$root"

mapfile -d '' staged < <(git diff --cached --name-only --diff-filter=ACMR -z)
cpp=()
web=()
for f in "${staged[@]}"; do
  case "$f" in
    *.cpp | *.hpp | *.h) cpp+=("$f") ;;
  esac
  case "$f" in
    ui/* | e2e/*) web+=("$f") ;;
  esac
done

unformatted=()
for f in "${cpp[@]}"; do
  if ! git show ":$f" | clang-format --dry-run -Werror --assume-filename="$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done

if [ "${#web[@]}" -gt 0 ]; then
  # One node process for all of them, through Prettier's own API: its
  # configuration and ignore file apply as they do to `prettier --check`.
  if ! listed="$(node --input-type=module - "${web[@]}" <<'JS'
import { execFileSync } from 'node:child_process';
import * as prettier from 'prettier';

for (const file of process.argv.slice(2)) {
  const info = await prettier.getFileInfo(file, { ignorePath: '.prettierignore' });
  if (info.ignored || info.inferredParser === null) continue;
  const text = execFileSync('git', ['show', ':' + file], { encoding: 'utf8', maxBuffer: 1 << 28 });
  const options = { ...(await prettier.resolveConfig(file)), filepath: file };
  if (!(await prettier.check(text, options))) console.log(file);
}
JS
  )"; then
    echo "The Prettier check could not run (see above); 'bash scripts/install-deps.sh'" >&2
    echo "installs what it needs, 'git commit --no-verify' commits without it." >&2
    exit 1
  fi
  if [ -n "$listed" ]; then
    mapfile -t web_unformatted <<<"$listed"
    unformatted+=("${web_unformatted[@]}")
  fi
fi

if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "Not formatted (staged version):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Run 'bash scripts/format.sh', stage the result and commit again" >&2
  echo "('git commit --no-verify' commits without this check)." >&2
  exit 1
fi
