#!/usr/bin/env bash
# Runs every benchmark and prints each figure as a ratio to its bare baseline,
# both measured in the same run (medians of repeated runs taken in turns), with
# the machine and its load. Builds what the benchmarks need first.
#   usage: bash scripts/bench.sh
# REPS (default 9) sets the repetitions of the core and server benchmarks.
# Not part of the test run: the figures belong in bench/README.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
export KESTRUNE_BUILD_DIR="$build"
reps="${REPS:-9}"

# The interface is embedded into the executables, so it is built first.
[ -f ui/dist/index.html ] || (cd ui && npm run build)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_BUILD_BENCH=ON >/dev/null
desktop="$(sed -n 's/^KESTRUNE_BUILD_DESKTOP:BOOL=//p' "$build/CMakeCache.txt")"
targets=(kestrune_core_bench kestrune_scoring_bench kestrune-server)
[ "$desktop" = "ON" ] && targets+=(kestrune kestrune_bare_window)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null

out="$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bench-XXXXXX")"
trap 'rm -rf "$out"' EXIT

echo "machine: $(nproc) × $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo), $(node --version)"
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "command: bash scripts/bench.sh (REPS=$reps)"

# Google Benchmark runs the repetitions of all figures in random turns, so a
# busy moment of the machine falls on figures and baselines alike.
gbench=(--benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
  --benchmark_format=json)

echo
echo "== Listing tournaments (core) =="
"$build/bench/kestrune_core_bench" "${gbench[@]}" \
  --benchmark_filter='ListTournamentsCold|ListBareSqlite' --benchmark_out="$out/core.json" >/dev/null
node bench/gbench_ratios.mjs "$out/core.json" \
  "list_tournaments over 50 files, cold vs bare SQLite opening them and reading one row=BM_ListTournamentsCold/BM_ListBareSqlite/2"

echo
echo "== Scoring (core and kestrune-server) =="
"$build/bench/kestrune_scoring_bench" "${gbench[@]}" --benchmark_out="$out/scoring.json" >/dev/null
node bench/gbench_ratios.mjs "$out/scoring.json" \
  "get_match_results, large tournament vs one plain query of the same rows=BM_GetMatchResults/BM_PlainQueryLowerBound/1.2" \
  "set_gate_score through the server, stored gate vs bare update + commit=BM_SetGateScoreServerUpdate/BM_BareUpdateCommit/1.5" \
  "set_gate_score through the server, new gate vs bare insert + commit=BM_SetGateScoreServerInsert/BM_BareInsertCommit/1.5" \
  "set_gate_score in the core, stored gate vs bare update + commit=BM_SetGateScoreCore/BM_BareUpdateCommit/1.5"

echo
echo "== Ranking (interface, node) =="
node bench/ranking/run.mjs

echo
echo "== Score board (interface, headless Chromium) =="
KESTRUNE_SERVER="$build/shell/server/kestrune-server" \
  KESTRUNE_SCORING_BENCH="$build/bench/kestrune_scoring_bench" node bench/score_board_bench.mjs

echo
echo "== Desktop application (virtual screen) =="
if [ "$desktop" = "ON" ]; then
  node bench/desktop_bench.mjs
else
  echo "not measured: the build has KESTRUNE_BUILD_DESKTOP=OFF"
fi
echo
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
