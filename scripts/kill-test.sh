#!/usr/bin/env bash
# The long crash test: 100 trials per scenario, 1,000 saves per burst on a
# database and 200 per burst on a whole replaced file. Takes an hour or two.
# The test run holds a short form of it (ctest -R kill_test_short).
# Extra arguments go to the driver, e.g. --only gates,split --trials 10.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target kestrune_kill_test
exec build/tools/kestrune_kill_test --trials 100 --saves 1000 --file-saves 200 "$@"
