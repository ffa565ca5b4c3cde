#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the
# interface's type check and unit tests, the core and shell tests, the core
# tests and the fuzz corpora again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the end-to-end tests in Chromium against
# kestrune-server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

step() { printf '\n=== %s ===\n' "$*"; }

step "dependencies"
bash scripts/install-deps.sh

step "code checks: formatting, ESLint, clang-tidy"
bash scripts/lint.sh

step "interface: type check and unit tests"
(cd ui && npm run typecheck && npm test)

step "build"
bash scripts/build.sh

step "core and shell tests"
(cd build && ctest --output-on-failure -j2)

step "core tests and fuzz corpora under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_SANITIZE=ON \
  -DKESTRUNE_BUILD_DESKTOP=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target kestrune_core_tests fuzz_replays
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
build-asan/core/kestrune_core_tests --gtest_brief=1
# The committed fuzz corpora, replayed with the sanitizers watching.
(cd build-asan && ctest -R '^fuzz_corpus_' --output-on-failure)
unset ASAN_OPTIONS UBSAN_OPTIONS

step "end-to-end tests"
(cd e2e && KESTRUNE_SERVER="$root/build/shell/server/kestrune-server" npm test)
