#!/usr/bin/env bash
# Installs a git pre-commit hook that checks the formatting of the staged
# files (clang-format for the C++ sources, Prettier for ui/ and e2e/), for
# those who would rather hear of it before the code checks of CI do. Nothing
# else installs or runs it; the test command never does.
#
#   bash scripts/install-hooks.sh           install (or refresh) the hook
#   bash scripts/install-hooks.sh --remove  take it out again
#
# The hook runs scripts/pre-commit-format.sh of the tree being committed, so
# it follows the branch checked out. Git keeps hooks per repository, so every
# worktree of this repository gets it. A pre-commit hook that this script did
# not write is left as it is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The hooks folder, as git resolves it (core.hooksPath included).
hooks="$(git rev-parse --git-path hooks)"
hook="$hooks/pre-commit"
mark="# Kestrune formatting check, written by scripts/install-hooks.sh"

ours() { [ -f "$hook" ] && grep -qxF "$mark" "$hook"; }

case "${1:-}" in
  "") ;;
  --remove)
    if ours; then
      rm "$hook"
      echo "removed $hook"
    else
      echo "no hook of this script in $hooks"
    fi
    exit 0
    ;;
  *)
    echo "usage: bash scripts/install-hooks.sh [--remove]" >&2
    exit 2
    ;;
esac

if [ -e "$hook" ] && ! ours; then
  echo "$hook exists and was not written by this script; it is left as it is." >&2
  echo "Call scripts/pre-commit-format.sh from it to add the check." >&2
  exit 1
fi

mkdir -p "$hooks"
cat >"$hook" <<HOOK
#!/bin/sh
$mark
# A tree without the check (an older branch) commits unchecked.
check="\$(git rev-parse --show-toplevel)/scripts/pre-commit-format.sh"
[ -f "\$check" ] || exit 0
exec bash "\$check"
HOOK
chmod +x "$hook"
echo "installed $hook"
