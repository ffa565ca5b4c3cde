#!/usr/bin/env bash
# Builds the interface and every executable into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
(cd ui && npm run build)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_BUILD_DESKTOP=ON >/dev/null
cmake --build build -j"$(nproc)"
