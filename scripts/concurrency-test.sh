#!/usr/bin/env bash
# The long concurrency test: 8 clients x 1,000 mixed commands against one
# kestrune-server. The test run holds a short form of it
# (ctest -R concurrency_test_short). Extra arguments go to the driver,
# e.g. --clients 16 --seed 7.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target kestrune_concurrency_test
exec build/tools/kestrune_concurrency_test --clients 8 --commands 1000 "$@"
